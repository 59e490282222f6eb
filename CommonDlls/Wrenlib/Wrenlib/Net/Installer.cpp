#include "Wrenlib/Net/Installer.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "Types/Base/File.h"
#include "Types/Base/HostTexts.h"
#include "Types/Base/Initialize.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Platform/CodePage.h"
#include "Types/Platform/MessageBox.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/ContainedPath.h"
#include "Types/Platform/internal/SingleFileOperations.h"
#include "Wrenlib/Net/Internet.h"
#include "Wrenlib/Net/WebForm.h"
#include "Wrenlib/Net/internal/InstallerCommands.h"
#include "Wrenlib/Stream/Keywords.h"
#include "Wrenlib/Stream/internal/RecordValues.h"
#include "Wrenlib/Tools/System.h"
#include "Wrenlib/Tools/internal/FileTree.h"

namespace Wrenlib {
namespace Net {
namespace Installer {
namespace {

// Positions in Wrenlib::Net::Keywords.
enum Key : int {
  kPackage = 12,  // "P"
  kIdentifier = 13,
  kDescription = 14,
  kFile = 15,
  kVersion = 16,
};

// The installer readers' own object of the network table.
const Keywords& InstallerKeywords() {
  static const Keywords table;
  return table;
}

// The caption of every box: the host's dialog text 69.
constexpr int kCaptionText = 69;

// The form that asks for the package list.
class PackagesForm : public WebFormDataBase {
 public:
  bool waitForResponse(std::string& text) override {
    return WebFormDataBase::waitForResponse(text);
  }
  std::string getFormName() override { return "GetPackages"; }
};

// Whether every character of `code_page` is one byte: the single-byte ANSI
// code pages of Windows.
bool IsSingleByteCodePage(int code_page) {
  return code_page == 874 || (code_page >= 1250 && code_page <= 1258);
}

// Narrow text of the command file or the host, shown as Windows shows it:
// in the ANSI code page. The boxes take UTF-8. Whole, zero bytes included.
// A long text goes through UTF-16 a piece at a time, so that no wide copy of
// it is held: in a single-byte code page pieces end anywhere; in another
// they end just after a byte below 0x31, which no ANSI code page uses within a
// character of several bytes. Either way the pieces give what the whole
// would give.
std::string AnsiToUtf8(const std::string& text) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const bool single_byte = IsSingleByteCodePage(platform::AnsiCodePage());
  const auto ends_character = [&](std::size_t end) {
    return single_byte || static_cast<unsigned char>(text[end - 1]) < 0x31;
  };
  std::string utf8;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = std::min(text.size(), from + kPiece);
    if (end < text.size()) {
      std::size_t split = end;
      while (split > from && !ends_character(split)) --split;
      if (split == from) {
        while (end < text.size() && !ends_character(end)) ++end;
      } else {
        end = split;
      }
    }
    const std::wstring wide = platform::AnsiToUtf16(text.data() + from, end - from);
    if (from == 0 && end == text.size()) return platform::Utf16ToUtf8(wide.data(), wide.size());
    utf8 += platform::Utf16ToUtf8(wide.data(), wide.size());
    from = end;
  }
  return utf8;
}

// Windows paths and command lines hold at most 32767 UTF-16 units, and no
// narrow text of more than three bytes a unit decodes to fewer: a longer
// text names no file and starts no program, and is not worth resolving.
bool WithinWindowsLimit(const std::string& text) { return text.size() <= 3 * std::size_t{32767}; }

// The native path of a Windows-form path whose names match the real ones
// without case, as on Windows; trailing separators dropped.
std::string NativeNoCase(const std::string& path) {
  std::string native =
      platform::ToNativePath(Wrenlib::Check::RealPathNoCase(platform::DecodePathName(path)));
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// `path` with every "/" below `folder` turned into "\": Windows takes both
// as separators, and the names below the folder are matched without case
// and a pattern split from its folder only at backslashes.
std::string BackslashesBelow(const std::string& folder, std::string path) {
  if (path.compare(0, folder.size(), folder) != 0) return path;
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end(), '/', '\\');
  return path;
}

// The canonical native path of the entry `path` names (a link there stays
// the link) when both the entry and where it leads lie strictly inside
// `folder`; nothing otherwise.
std::optional<std::string> ContainedEntry(const std::string& folder, const std::string& path) {
  if (!WithinWindowsLimit(path)) return std::nullopt;
  std::string root;
  std::string followed;
  std::string entry;
  const std::string native = NativeNoCase(BackslashesBelow(folder, path));
  if (!platform::CanonicalPath(NativeNoCase(folder), platform::LastName::kFollow, &root) ||
      !platform::CanonicalPath(native, platform::LastName::kFollow, &followed) ||
      !platform::CanonicalPath(native, platform::LastName::kKeep, &entry) ||
      !platform::IsInside(root, followed) || !platform::IsInside(root, entry)) {
    return std::nullopt;
  }
  return entry;
}

// The effects of the commands on the system.
class SystemSink : public internal::CommandSink {
 public:
  void DeleteFolder(const std::string& folder, const std::string& path) override {
    if (const auto entry = ContainedEntry(folder, path)) platform::RemoveTree(*entry);
  }

  void DeleteFile(const std::string& folder, const std::string& path) override {
    if (const auto entry = ContainedEntry(folder, path)) platform::DeleteFileNative(*entry);
  }

  void DeleteFiles(const std::string& folder, const std::string& given) override {
    if (!WithinWindowsLimit(given)) return;
    const std::string pattern = BackslashesBelow(folder, given);
    // The pattern's folder may be the deletion folder itself; the walk
    // enters no link to a folder.
    std::string root;
    std::string inner;
    // Folder and name through the rules that let running out of memory
    // through: a name glued to its folder would be looked for beside it.
    if (!platform::CanonicalPath(NativeNoCase(folder), platform::LastName::kFollow, &root) ||
        !platform::CanonicalPath(NativeNoCase(TypesDll::path_rules::FilePath(pattern)),
                                 platform::LastName::kFollow, &inner) ||
        (inner != root && !platform::IsInside(root, inner))) {
      return;
    }
    std::string resolved = platform::FromNativePath(inner);
    TypesDll::path_rules::AddSlash(resolved);
    TypesDll::File::delete_files(resolved + TypesDll::path_rules::FileName(pattern));
  }

  void WriteRegistry(const std::string& key, const std::string& name,
                     const std::string& value) override {
    std::string root = TypesDll::Registry::getRegistryRoot();
    if (root.empty()) return;  // nothing to keep the value below
    // The registry takes C texts: a zero byte would cut a name or the value.
    for (const std::string* text : {&key, &name, &value}) {
      if (text->find('\0') != std::string::npos) return;
    }
    TypesDll::path_rules::AddSlash(root);
    TypesDll::Registry::WriteString(platform::HKEY_CURRENT_USER, root + key, name, value,
                                    TypesDll::Registry::getRegSamModifier());
  }

  bool CanDownload() override { return static_cast<bool>(TypesDll::getDownloadFileFunction()); }

  void Download(const std::string& url, const std::string& path) override {
    if (const TypesDll::DownloadFileFunction download = TypesDll::getDownloadFileFunction()) {
      download(url, path);
    }
  }

  void Execute(const std::string& folder, const std::string& program,
               const std::string& arguments) override {
    std::string root;
    std::string target;
    if (!WithinWindowsLimit(program) || !WithinWindowsLimit(arguments)) return;
    if (arguments.find('\0') != std::string::npos) return;  // the line would be cut there
    if (!platform::CanonicalPath(NativeNoCase(folder), platform::LastName::kFollow, &root) ||
        !platform::CanonicalPath(NativeNoCase(BackslashesBelow(folder, program)),
                                 platform::LastName::kFollow, &target) ||
        !platform::IsInside(root, target)) {
      return;
    }
    // The checked path itself is started, quoted whole so that blanks in the
    // folder stay in it; a quote in it would end the quoting early.
    const std::wstring path = platform::FromNativePathW(target);
    if (path.find(L'"') != std::wstring::npos) return;
    std::wstring line = L"\"" + path + L"\"";
    if (!arguments.empty()) {
      line += L" " + TypesDll::Convert::internal::DecodeNarrow(arguments.c_str());
    }
    Wrenlib::System::CreateProc(line, true);
  }

  void OpenWebpage(const std::string& url) override { callExternalBrowser(url); }

  void ShowMessage(const std::string& text) override {
    platform::ShowMessageBox(AnsiToUtf8(text), Caption());
  }

  bool Ask(const std::string& text) override {
    return platform::AskMessageBox(AnsiToUtf8(text), Caption()) == platform::kMessageBoxYes;
  }

 private:
  static std::string Caption() { return AnsiToUtf8(TypesDll::String::fromDlg(kCaptionText, 0)); }
};

}  // namespace

bool Package::fromStream(const Wrenlib::TML::Stream& stream) {
  description.clear();
  file.clear();
  return Wrenlib::TML::values::ReadRecords(stream, InstallerKeywords(),
                                           [&](const Wrenlib::TML::Stream::block& found) {
                                             switch (found.index) {
                                               case kIdentifier:
                                                 identifier = found.ReadString();
                                                 break;
                                               case kDescription:
                                                 description = found.ReadString();
                                                 break;
                                               case kFile:
                                                 file = found.ReadString();
                                                 break;
                                               case kVersion:
                                                 version = found.ReadString();
                                                 break;
                                               default:
                                                 break;  // skipped by the block
                                             }
                                           });
}

Wrenlib::TML::Stream Package::toStream() const {
  Wrenlib::TML::Stream out;
  out.Write("ID", identifier);
  out.Write("DS", description);
  out.Write("SF", file);
  out.Write("V", version);
  return out;
}

bool Packages::fromStream(const Wrenlib::TML::Stream& stream) {
  clear();
  return Wrenlib::TML::values::ReadRecords(
      stream, InstallerKeywords(), [&](const Wrenlib::TML::Stream::block& found) {
        if (found.index != kPackage) return;
        Package package;
        if (const auto sub = found.ReadStream<Wrenlib::TML::Stream>()) package.fromStream(*sub);
        push_back(std::move(package));
      });
}

Wrenlib::TML::Stream Packages::toStream() const {
  Wrenlib::TML::Stream out;
  for (const Package& package : *this) Wrenlib::TML::values::WriteNested(out, "P", package);
  return out;
}

bool Packages::Launch(const UrlParameters& parameters) {
  PackagesForm form;
  WebForm web(form);
  web.code = UrlSwitch::InstallerPackages;
  web.setData(parameters.str());
  UrlParameters external = parameters;
  external.emplace_back("ex", "true");
  web.setDataForExternalBrowser(external.str());
  std::optional<bool> outcome;
  std::string answer;
  BrowserType way = eDownload;
  const bool answered = web.execute(outcome, answer, eDownload, way, nullptr, -1, -1, true, -1);
  if (answered) fromStream(Wrenlib::TML::Stream(answer));
  return answered;
}

bool Packages::ProgressCommand(const std::string& file, const std::string& downloadFolder,
                               const std::string& deletionFolder,
                               std::set<std::string>& downloaded) {
  std::string text;
  if (!TypesDll::File::load_file(file, text)) return false;
  const internal::RunContext context{downloadFolder, deletionFolder, TypesDll::getLanguage(),
                                     &downloaded};
  SystemSink sink;
  return internal::RunCommands(text, context, sink);
}

}  // namespace Installer
}  // namespace Net
}  // namespace Wrenlib
