#include "Wrenlib/Tools/TextureChecks.h"

#include <cstddef>
#include <utility>

#include "Types/Base/Convert.h"
#include "Types/Base/File.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/WholeFileReads.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Tools/internal/FileTree.h"
#include "Wrenlib/Tools/internal/TextureChecks.h"

namespace Wrenlib {
namespace Check {

// The path rules that let running out of memory through: the checks never
// take a name, an extension or an existence that could not be had for a
// real one.
namespace rules = TypesDll::path_rules;

const wchar_t* const kBumpTemplate = L"BumpTemplate";

namespace {

using TypesDll::File;
using TypesDll::internal::OrOnException;

struct MarkerPair {
  const char* start;
  const char* end;
};

constexpr MarkerPair kMarkers[] = {
    {"<bitmapfile>", "</bitmapfile>"},
    {"<bumpMapTexture>", "</bumpMapTexture>"},
    {"m_strFile=\"", "\""},
};

const std::set<std::wstring>& TextureExtensions() {
  static const std::set<std::wstring> extensions = {
      L"bmp", L"jpg", L"jpeg", L"png", L"tif", L"tiff", L"hdr", L"gif", L"ico", L"tga", L"amip"};
  return extensions;
}

std::wstring LowerExtension(const std::wstring& path) {
  return rules::ToLower(rules::Extension(path));
}

bool IsTextureFile(const std::wstring& path) {
  return TextureExtensions().count(LowerExtension(path)) != 0;
}

void AddBumpTemplates(const std::wstring& bumpFolder, TextureFileMap& textureFiles) {
  ForEachFileBelow(bumpFolder, [&](const std::wstring& path) {
    if (IsTextureFile(path)) {
      textureFiles[rules::ToLower(rules::FileNameCutExtension(path))] = kBumpTemplate;
    }
  });
}

void RemoveBumpTemplates(const TextureFileMap& textureFiles, std::set<std::wstring>& names) {
  for (auto it = names.begin(); it != names.end();) {
    auto entry = textureFiles.find(*it);
    if (entry != textureFiles.end() && entry->second == kBumpTemplate) {
      it = names.erase(it);
    } else {
      ++it;
    }
  }
}

// The companion folder `name` inside `folder` by its real spelling; as
// spelled when no entry matches (it then does not exist).
std::wstring CompanionFolder(const std::wstring& folder, const std::wstring& name) {
  std::wstring found = FindEntryNoCase(folder, name);
  return found.empty() ? JoinPath(folder, name) : found;
}

// A name that stays inside the folder it is joined to.
bool IsPlainFileName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(L"\\/") == std::wstring::npos;
}

// Entries of one folder ordered by their lower-case names (then by their
// real spelling, which can differ only in case): lower-case name, real name.
using NamedEntries = std::set<std::pair<std::wstring, std::wstring>>;

NamedEntries ListEntries(const std::wstring& pattern, File::eFiles kinds) {
  NamedEntries entries;
  rules::EnumerateFiles(
      pattern,
      [&](const std::wstring& path) {
        std::wstring name = rules::FileName(path);
        entries.emplace(rules::ToLower(name), name);
        return true;
      },
      false, kinds);
  return entries;
}

}  // namespace

void addTextureReferences(const std::string& text, std::set<std::wstring>& names) {
  for (const MarkerPair& marker : kMarkers) {
    const std::string start = marker.start;
    const std::string end = marker.end;
    std::size_t at = text.find(start);
    while (at != std::string::npos) {
      const std::size_t from = at + start.size();
      const std::size_t to = text.find(end, from);
      if (to == std::string::npos) break;
      std::string name = rules::ToLower(text.substr(from, to - from));
      // A zero byte would cut the name short in the conversion; no file
      // name holds one, so such a reference names nothing.
      if (!name.empty() && name.find('\0') == std::string::npos) {
        names.insert(TypesDll::Convert::internal::DecodeNarrow(name.c_str()));
      }
      at = text.find(start, to + end.size());
    }
  }
}

bool collectTextureReferences(const std::wstring& path, std::set<std::wstring>& names) {
  // Read through the form that lets running out of memory through: a file
  // that cannot be held is no unreadable one, which contributes nothing.
  std::string text;
  if (!TypesDll::internal::LoadText(platform::ToNativePath(path), text, 0)) return false;
  addTextureReferences(text, names);
  return true;
}

namespace {

// The three operations below without their guards, for the checks that
// build on them: a failure part way fails the whole check.

bool SearchMissing(const std::wstring& path, const std::set<std::wstring>& extensions,
                   const std::function<std::wstring()>& textureFolder,
                   std::set<std::wstring>& missing) {
  // The references are gathered apart and handed over at the end: `path`
  // and `extensions` may be held by `missing`.
  if (!rules::Exists(path)) {
    missing.clear();
    return false;
  }
  std::set<std::wstring> references;
  if (rules::IsDirectory(path)) {
    ForEachFileBelow(path, [&](const std::wstring& file) {
      if (extensions.count(LowerExtension(file)) != 0) collectTextureReferences(file, references);
    });
  } else {
    collectTextureReferences(path, references);
  }
  if (textureFolder) {
    ForEachFileBelow(textureFolder(), [&](const std::wstring& file) {
      references.erase(rules::ToLower(rules::FileName(file)));
    });
  }
  missing.swap(references);
  return true;
}

bool CollectTextureFiles(const std::wstring& folder, const std::wstring& bumpFolder,
                         TextureFileMap& textureFiles) {
  // The map is filled apart and handed over at the end: the folders may be
  // texts that `textureFiles` holds.
  if (!rules::Exists(folder)) {
    textureFiles.clear();
    return false;
  }
  TextureFileMap found;
  ForEachFileBelow(folder, [&](const std::wstring& path) {
    if (IsTextureFile(path)) found[rules::ToLower(rules::FileName(path))] = rules::ToLower(path);
  });
  AddBumpTemplates(bumpFolder, found);
  textureFiles.swap(found);
  return true;
}

bool CopyMissing(const std::wstring& textureFolder, const std::set<std::wstring>& names,
                 const TextureFileMap& textureFiles, std::set<std::wstring>& stillMissing) {
  if (!rules::Exists(textureFolder)) {
    stillMissing.clear();
    return false;
  }
  // Gathered apart and then handed over: `names` may be `stillMissing`.
  std::set<std::wstring> missing;
  for (const std::wstring& name : names) {
    auto entry = textureFiles.find(name);
    // The map holds lower-case paths; the source is opened by its real name.
    // A bump-map entry names no file.
    bool copied =
        entry != textureFiles.end() && entry->second != kBumpTemplate && IsPlainFileName(name) &&
        platform::CopyFileNative(platform::ToNativePath(RealPathNoCase(entry->second)),
                                 platform::ToNativePath(JoinPath(textureFolder, name)), false);
    if (!copied) missing.insert(name);
  }
  stillMissing.swap(missing);
  return true;
}

}  // namespace

// The operations give false for any failure on the way, memory running out
// included, with the sets as far as they got; nothing throws.

bool searchingForMissingTextures(const std::wstring& path, const std::set<std::wstring>& extensions,
                                 const std::function<std::wstring()>& textureFolder,
                                 std::set<std::wstring>& missing) {
  return OrOnException(false,
                       [&] { return SearchMissing(path, extensions, textureFolder, missing); });
}

bool collectAllTextureFiles(const std::wstring& folder, const std::wstring& bumpFolder,
                            TextureFileMap& textureFiles) {
  return OrOnException(false,
                       [&] { return CollectTextureFiles(folder, bumpFolder, textureFiles); });
}

bool copyMissingTemplateTextures(const std::wstring& textureFolder,
                                 const std::set<std::wstring>& names,
                                 const TextureFileMap& textureFiles,
                                 std::set<std::wstring>& stillMissing) {
  return OrOnException(
      false, [&] { return CopyMissing(textureFolder, names, textureFiles, stillMissing); });
}

bool checkAndCorrectTemplateTextures(std::wstring folder, const std::wstring& bumpFolder,
                                     std::set<std::wstring>& missing) {
  return OrOnException(false, [&] {
    if (!rules::Exists(folder)) return false;
    NamedEntries templates;
    for (const auto& entry : ListEntries(JoinPath(folder, L"*.*"), File::folders)) {
      if (LowerExtension(entry.first) != L"tex") templates.insert(entry);
    }
    if (templates.empty()) return false;

    TextureFileMap textureFiles;
    CollectTextureFiles(folder, bumpFolder, textureFiles);
    const std::set<std::wstring> extensions = {L"set", L"def"};
    for (const auto& entry : templates) {
      const std::wstring templatePath = JoinPath(folder, entry.second);
      const std::wstring textureFolder = CompanionFolder(folder, entry.second + L".tex");
      std::set<std::wstring> names;
      SearchMissing(
          templatePath, extensions, [&] { return textureFolder; }, names);
      RemoveBumpTemplates(textureFiles, names);
      if (names.empty()) continue;
      std::set<std::wstring> stillMissing;
      CopyMissing(textureFolder, names, textureFiles, stillMissing);
      missing.insert(stillMissing.begin(), stillMissing.end());
    }
    return true;
  });
}

bool checkMaterialTextures(std::wstring folder, const std::wstring& bumpFolder,
                           std::set<std::wstring>& missing) {
  return OrOnException(false, [&] {
    if (!rules::Exists(folder)) return false;
    const NamedEntries materials = ListEntries(JoinPath(folder, L"*.mtr"), File::files);
    if (materials.empty()) return false;

    // Only the bump-map entries of a material's texture map can remove a
    // missing name (its own textures are not missing), so the bump-map folder
    // is walked once, and also serves materials without texture folder.
    TextureFileMap bumpTemplates;
    bool bumpTemplatesRead = false;
    const std::set<std::wstring> extensions = {L"mtr"};
    for (const auto& entry : materials) {
      const std::wstring materialPath = JoinPath(folder, entry.second);
      const std::wstring textureFolder =
          CompanionFolder(folder, rules::FileNameCutExtension(entry.second) + L".tex");
      std::set<std::wstring> names;
      SearchMissing(
          materialPath, extensions, [&] { return textureFolder; }, names);
      if (names.empty()) continue;
      if (!bumpTemplatesRead) {
        AddBumpTemplates(bumpFolder, bumpTemplates);
        bumpTemplatesRead = true;
      }
      RemoveBumpTemplates(bumpTemplates, names);
      missing.insert(names.begin(), names.end());
    }
    return true;
  });
}

}  // namespace Check
}  // namespace Wrenlib
