/*
 * Rewrites the version of one product edition inside an AssemblyInfo or resource-script text held
 * in memory. Each public operation maps the edition name to its marker and number, copies the
 * edition's block out, and lets modifyAssemblyAttribute or modifyDefineValue rewrite the copy. The
 * copy is written back over the original range only when every rewrite succeeded, so a failure
 * part-way leaves the text as it was.
 */
#include "Wrenlib/Tools/VersionStamp.h"

#include "Types/Base/Convert.h"
#include "Types/Base/StringHelpers.h"
#include "Types/Base/internal/OrOnException.h"
#include "Wrenlib/Tools/internal/VersionStamp.h"

namespace Wrenlib {
namespace Check {
namespace {

// One edition: its block marker in narrow and wide form, one for each file kind, and the number
// that becomes the version's second part.
struct Edition {
  const char* marker;
  const wchar_t* wide_marker;
  int number;
};

// Kept in step with kEditionNames and kEditionNamesW: FindEdition returns the entry at the index
// of the matched name, so reordering one table alone maps names to the wrong block.
constexpr Edition kEditions[] = {
    {"#else", L"#else", 1},
    {"#elif RV_EDITION", L"#elif RV_EDITION", 2},
    {"#if ON_NOVA", L"#if ON_NOVA", 3},
};
constexpr const char* kEditionNames[] = {"", "rv", "nova"};
constexpr const wchar_t* kEditionNamesW[] = {L"", L"rv", L"nova"};

// Compares without case against each of the three names and returns the edition at the same index,
// or null for any other name; one template serves the narrow and the wide tables.
template <typename Text, typename Name>
const Edition* FindEdition(const Text& edition, const Name (&names)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (TypesDll::String::isEqualNoCase(edition, Text(names[i]))) return &kEditions[i];
  }
  return nullptr;
}

std::string VersionText(int year, int edition, int build) {
  return std::to_string(year) + "." + std::to_string(edition) + ".1." + std::to_string(build);
}

std::wstring VersionTextW(int year, int edition, int build) {
  return std::to_wstring(year) + L"." + std::to_wstring(edition) + L".1." + std::to_wstring(build);
}

constexpr char kAssembly[] = "[assembly:";
constexpr std::size_t kAssemblyLength = sizeof(kAssembly) - 1;
constexpr wchar_t kDefine[] = L"#define";
constexpr std::size_t kDefineLength = sizeof(kDefine) / sizeof(wchar_t) - 1;

}  // namespace

bool modifyAssemblyAttribute(std::string& block, const std::string& name, int year, int edition,
                             int build, std::string& message) {
  const std::size_t start = block.find(kAssembly);
  if (start == std::string::npos) {
    message = "[assembly: not found";
    return false;
  }
  const std::size_t at = block.find(name, start + kAssemblyLength);
  if (at == std::string::npos) {
    message = "keyword: " + name + " not found";
    return false;
  }
  const std::size_t name_end = at + name.size();
  const std::size_t close = block.find(']', name_end);
  if (close == std::string::npos) {
    message = "[assembly: close not found";
    return false;
  }
  block = block.substr(0, name_end) + "(\"" + VersionText(year, edition, build) + "\")" +
          block.substr(close);
  return true;
}

bool modifyDefineValue(std::wstring& block, const std::wstring& name, int year, int edition,
                       int build, std::string& message) {
  const std::size_t define = block.find(kDefine);
  if (define == std::wstring::npos) {
    message = "#define: not found";
    return false;
  }
  const std::size_t at = block.find(name, define + kDefineLength);
  if (at == std::wstring::npos) {
    message = "keyword: " + TypesDll::Convert::UTF16ToUTF8(name) + " not found";
    return false;
  }
  const std::size_t name_end = at + name.size();
  // The value ends at the next "\r"; the block cut by modifyRcVersions stops before the line's
  // "\n", so a line ending without "\r" fails here.
  const std::size_t close = block.find(L'\r', name_end);
  if (close == std::wstring::npos) {
    message = "\n: close not found";
    return false;
  }
  block = block.substr(0, name_end) + L"\t\"" + VersionTextW(year, edition, build) + L"\"" +
          block.substr(close);
  return true;
}

// Both operations give false where memory runs out, the text unchanged (it
// is replaced in one step at the end) and the message as it stood.

bool modifyAssembyVersions(std::string& text, const std::string& editionName, int year, int build,
                           std::string& message) {
  return TypesDll::internal::OrOnException(false, [&] {
    const Edition* edition = FindEdition(editionName, kEditionNames);
    if (edition == nullptr) {
      message = "unknown special edition";
      return false;
    }
    const std::size_t begin = text.find(edition->marker);
    if (begin == std::string::npos) {
      message = "first define not found";
      return false;
    }
    // Searching from begin + 1 skips the marker's own "#", so the block ends just before the next
    // one.
    const std::size_t end = text.find('#', begin + 1);
    if (end == std::string::npos) {
      message = "next define not found";
      return false;
    }
    // This is a copy, so if the second attribute fails after the first was rewritten, both changes
    // are dropped; only the replace below writes back.
    std::string block = text.substr(begin, end - begin);
    // Both names are looked for from the block's first "[assembly:", each at
    // its first occurrence after it.
    if (!modifyAssemblyAttribute(block, "AssemblyVersion", year, edition->number, build, message) ||
        !modifyAssemblyAttribute(block, "AssemblyFileVersion", year, edition->number, build,
                                 message)) {
      return false;
    }
    text.replace(begin, end - begin, block);
    return true;
  });
}

bool modifyRcVersions(std::wstring& text, const std::wstring& editionName, int year, int build,
                      std::string& message) {
  return TypesDll::internal::OrOnException(false, [&] {
    const Edition* edition = FindEdition(editionName, kEditionNamesW);
    if (edition == nullptr) {
      message = "unknown special edition";
      return false;
    }
    const std::size_t begin = text.find(edition->wide_marker);
    if (begin == std::wstring::npos) {
      message = "first define not found";
      return false;
    }
    // The block reaches to the end of the first "#define" line after the marker, so
    // TYPES_LOCAL_VERSION must stand on that line to be found.
    const std::size_t define = text.find(kDefine, begin + 1);
    if (define == std::wstring::npos) {
      message = "next define not found";
      return false;
    }
    const std::size_t end = text.find(L'\n', define + 1);
    if (end == std::wstring::npos) {
      message = "next define not found 2";
      return false;
    }
    std::wstring block = text.substr(begin, end - begin);
    if (!modifyDefineValue(block, L"TYPES_LOCAL_VERSION", year, edition->number, build, message)) {
      return false;
    }
    text.replace(begin, end - begin, block);
    return true;
  });
}

}  // namespace Check
}  // namespace Wrenlib
