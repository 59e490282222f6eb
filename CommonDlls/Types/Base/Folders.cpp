// The folder table and the well-known folders. The table is filled once
// from the installer's registry values and the user's documents folder; the
// system folders come from the platform layer in Windows form.
#include <atomic>
#include <boost/filesystem.hpp>
#include <map>
#include <mutex>
#include <stdexcept>

#include "Types/Base/File.h"
#include "Types/Base/Registry.h"
#include "Types/Base/internal/Conversions.h"
#include "Types/Base/internal/FolderTable.h"
#include "Types/Base/internal/NoAnswer.h"
#include "Types/Base/internal/OrOnException.h"
#include "Types/Base/internal/PathChars.h"
#include "Types/Base/internal/PathRules.h"
#include "Types/Base/internal/RegistryAnswers.h"
#include "Types/Platform/PathMapper.h"
#include "Types/Platform/internal/KnownFolders.h"

namespace TypesDll {

File File::_tempFolderName;

namespace {

// The buffers of the system's folder calls hold 260 characters with the
// terminator; a longer folder does not fit and reads as empty.
constexpr std::size_t kFolderBuffer = 260;
// The free-space query takes paths of up to this many characters.
constexpr std::size_t kMaxFreeSpacePath = 1023;
constexpr int32_t kProductYear = 2026;

using path_chars::kSlash;
using path_chars::Lit;
using path_chars::Text;

template <typename Char>
struct FolderMap {
  std::map<Folders, Text<Char>> folders;
  Text<Char> Get(Folders id) const {
    auto it = folders.find(id);
    return it == folders.end() ? Text<Char>() : it->second;
  }
};

struct FolderTable {
  std::mutex mutex;
  FolderMap<char> narrow;
  FolderMap<wchar_t> wide;
  // Set after both maps are complete; they are only read afterwards.
  std::atomic<bool> filled{false};
};

FolderTable& Table() {
  static FolderTable table;
  return table;
}

const FolderMap<char>& FilledMap(char) { return Table().narrow; }
const FolderMap<wchar_t>& FilledMap(wchar_t) { return Table().wide; }

// Base, one backslash, then the tail without its leading backslashes.
template <typename Char>
Text<Char> Join(const Text<Char>& base, const Text<Char>& tail) {
  Text<Char> joined = base;
  if (joined.empty() || joined.back() != kSlash<Char>) joined.push_back(kSlash<Char>);
  std::size_t start = tail.find_first_not_of(kSlash<Char>);
  if (start != Text<Char>::npos) joined.append(tail, start, Text<Char>::npos);
  return joined;
}

// A native folder of the system in Windows form; "" when it is unknown or
// does not fit the folder buffer.
std::string SystemFolder(const std::string& native, char) {
  std::string folder = native.empty() ? native : platform::FromNativePath(native);
  return folder.size() < kFolderBuffer ? folder : std::string();
}
std::wstring SystemFolder(const std::string& native, wchar_t) {
  std::wstring folder = native.empty() ? std::wstring() : platform::FromNativePathW(native);
  return folder.size() < kFolderBuffer ? folder : std::wstring();
}

template <typename Char>
Text<Char> WithCompany(Text<Char> folder, bool add_company) {
  if (!add_company) return folder;
  path_rules::AddSlash(folder);
  return folder + Lit<Char>("Velorin");
}

// The user's documents folder of the system, from its native form.
template <typename Char>
Text<Char> DocumentsDir(const std::string& native) {
  Text<Char> folder = SystemFolder(native, Char());
  File::cut_last_slash_from_path(folder);
  return folder;
}

// The alias expansion against `table` (the folders known at this moment).
// `user_app_data` gives the native folder of "${SYSUSERAPPDATADIR}":
// platform::UserAppDataFolderAnswered for the table, which keeps what it
// expands, platform::UserAppDataFolder for one caller's path.
template <typename Char>
bool Expand(Text<Char>& path, const FolderMap<Char>& table, std::string (*user_app_data)()) {
  std::size_t close = path.find(static_cast<Char>('}'));
  if (path.empty() || close == Text<Char>::npos) {
    path_rules::AddSlash(path);
    return false;
  }
  Text<Char> head = path.substr(0, close + 1);
  Text<Char> rest = path.substr(close + 1);
  Text<Char> base;
  if (head == Lit<Char>("${COMMONAPPDATADIR}")) {
    base = table.Get(COMMONAPPDATADIR);
  } else if (head == Lit<Char>("${USERAPPDATADIR}")) {
    base = table.Get(USERAPPDATADIR);
  } else if (head == Lit<Char>("${DOCUMENTSDIR}")) {
    base = table.Get(DOCUMENTSDIR);
  } else if (head == Lit<Char>("${COMMONSUPPORTDIR}")) {
    base = table.Get(COMMONSUPPORTDIR);
  } else if (head == Lit<Char>("${SYSCOMMONAPPDATADIR}")) {
    base = SystemFolder(platform::CommonAppDataFolder(), Char());
  } else if (head == Lit<Char>("${SYSUSERAPPDATADIR}")) {
    base = SystemFolder(user_app_data(), Char());
  } else if (head[0] != static_cast<Char>('$')) {
    base = head;
  }
  path = Join(base, rest);
  path_rules::AddSlash(path);
  return true;
}

// The derived folders 3 to 7 from folders 0 and 1.
template <typename Char>
void Derive(FolderMap<Char>& table) {
  auto& f = table.folders;
  f[COMMONSUPPORTDIR] = Join(f[COMMONAPPDATADIR], Lit<Char>("Support\\"));
  f[USERSUPPORTDIR] = Join(f[USERAPPDATADIR], Lit<Char>("Support\\"));
  f[COMMONCLASSIFICATIONSDIR] = Join(f[COMMONSUPPORTDIR], Lit<Char>("Classifications\\"));
  f[USERCLASSIFICATIONSDIR] = Join(f[USERSUPPORTDIR], Lit<Char>("Classifications\\"));
  f[COMMONVUNDIR] = Join(f[COMMONAPPDATADIR], Lit<Char>("Vun\\"));
}

// The folder table is kept for the process, so its values are read as the
// store answers them (RegistryAnswers.h): a value that is not there reads
// as empty, and a read that gets no answer raises NoAnswer, which leaves
// the table unfilled for the next call to fill.
std::string ReadFolderValue(const std::string& key, const char* name) {
  return Registry::internal::ReadStringAnswered(platform::HKEY_LOCAL_MACHINE, key, name, 0)
      .value_or(std::string());
}
std::wstring ReadFolderValue(const std::wstring& key, const wchar_t* name) {
  return Registry::internal::ReadStringAnswered(platform::HKEY_LOCAL_MACHINE, key, name, 0)
      .value_or(std::wstring());
}

// The narrow and the wide read of one registry value: one empty beside the
// other means that the value changed between the two reads. A table filled
// from them would keep a wrong folder for the life of the process: that is
// no answer, and the next call reads again.
void SameValue(const std::string& narrow, const std::wstring& wide) {
  if (narrow.empty() != wide.empty()) throw internal::NoAnswer();
}

// Raised while "COMMONAPPDATADIR" is not registered: the folders are not
// known yet, which is an answer.
class NotRegistered : public std::runtime_error {
 public:
  NotRegistered() : std::runtime_error("Not initalized") {}
};

const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

template <typename Char>
Text<Char> ExeDir(const Text<Char>& name) {
  Text<Char> key = Lit<Char>(kAppPaths) + name;
  Text<Char> value;
  if constexpr (sizeof(Char) == 1) {
    value = Registry::ReadString(platform::HKEY_LOCAL_MACHINE, key, "Path", nullptr,
                                 Registry::getRegSamModifier(), false);
  } else {
    value = Registry::ReadStringW(platform::HKEY_LOCAL_MACHINE, key, L"Path", nullptr,
                                  Registry::getRegSamModifier());
  }
  return value.size() < kFolderBuffer ? value : Text<Char>();
}

// Fills the folder table unless it is filled (File::initalize_folders).
void FillTable() {
  FolderTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (table.filled.load(std::memory_order_acquire)) return;
  const std::string key = Registry::getRegistryRoot() + "Environment Params";
  const std::wstring wide_key =
      Convert::internal::DecodeNarrow(Registry::getRegistryRoot().c_str()) + L"Environment Params";
  FolderMap<char> narrow;
  FolderMap<wchar_t> wide;
  // The user's own folders (the documents, "${SYSUSERAPPDATADIR}") are
  // found through the account's entry when HOME is not set: a look-up of it
  // that gets no answer raises NoAnswer too.
  const auto user_app_data = platform::UserAppDataFolderAnswered;
  std::string common = ReadFolderValue(key, "COMMONAPPDATADIR");
  if (common.empty()) throw NotRegistered();
  std::wstring common_wide = ReadFolderValue(wide_key, L"COMMONAPPDATADIR");
  SameValue(common, common_wide);
  Expand(common, narrow, user_app_data);
  Expand(common_wide, wide, user_app_data);
  narrow.folders[COMMONAPPDATADIR] = common;
  wide.folders[COMMONAPPDATADIR] = common_wide;
  std::string user = ReadFolderValue(key, "USERAPPDATADIR");
  std::wstring user_wide = ReadFolderValue(wide_key, L"USERAPPDATADIR");
  SameValue(user, user_wide);
  Expand(user, narrow, user_app_data);
  Expand(user_wide, wide, user_app_data);
  narrow.folders[USERAPPDATADIR] = user;
  wide.folders[USERAPPDATADIR] = user_wide;
  const std::string documents = platform::DocumentsFolderAnswered();
  narrow.folders[DOCUMENTSDIR] = DocumentsDir<char>(documents);
  wide.folders[DOCUMENTSDIR] = DocumentsDir<wchar_t>(documents);
  Derive(narrow);
  Derive(wide);
  table.narrow = std::move(narrow);
  table.wide = std::move(wide);
  table.filled.store(true, std::memory_order_release);
}

}  // namespace

namespace internal {
void ResetFolderTable() {
  FolderTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.filled.store(false, std::memory_order_release);
  table.narrow = FolderMap<char>();
  table.wide = FolderMap<wchar_t>();
}
}  // namespace internal

void File::initalize_folders() { FillTable(); }

namespace internal {

std::string KnownFolder(Folders id, const std::string& tail) {
  try {
    FillTable();
  } catch (const NotRegistered&) {
    return std::string();
  }
  return Join(Table().narrow.Get(id), tail);
}

std::wstring KnownFolderW(Folders id, const std::wstring& tail) {
  try {
    FillTable();
  } catch (const NotRegistered&) {
    return std::wstring();
  }
  return Table().wide.Get(id) + tail;
}

std::string DocumentsDirAnswered() {
  return DocumentsDir<char>(platform::DocumentsFolderAnswered());
}

}  // namespace internal

// A table that cannot be filled ("Not initalized", no answer of the
// registry, or memory lacking) and a path that cannot be made give an
// empty text.
std::string File::folderA(const Folders& id, const std::string& tail) {
  return internal::OrOnException(std::string(), [&] { return internal::KnownFolder(id, tail); });
}

std::wstring File::folderW(const Folders& id, const std::wstring& tail) {
  return internal::OrOnException(std::wstring(), [&] { return internal::KnownFolderW(id, tail); });
}

bool File::decodeFolderAlias(std::string& path) {
  static const FolderMap<char> kEmpty;
  return Expand(path, Table().filled.load(std::memory_order_acquire) ? FilledMap(char()) : kEmpty,
                platform::UserAppDataFolder);
}

bool File::decodeFolderAlias(std::wstring& path) {
  static const FolderMap<wchar_t> kEmpty;
  return Expand(path,
                Table().filled.load(std::memory_order_acquire) ? FilledMap(wchar_t()) : kEmpty,
                platform::UserAppDataFolder);
}

File File::getCommonAppDataDir(bool addCompany) {
  return WithCompany(SystemFolder(platform::CommonAppDataFolder(), char()), addCompany);
}
File File::getUserAppDataDir(bool addCompany) {
  return WithCompany(SystemFolder(platform::UserAppDataFolder(), char()), addCompany);
}
std::wstring File::getCommonAppDataDirW(bool addCompany) {
  return WithCompany(SystemFolder(platform::CommonAppDataFolder(), wchar_t()), addCompany);
}
std::wstring File::getUserAppDataDirW(bool addCompany) {
  return WithCompany(SystemFolder(platform::UserAppDataFolder(), wchar_t()), addCompany);
}

File File::getLocalTempDir() {
  std::string folder = platform::FromNativePath(platform::TempFolder());
  path_rules::AddSlash(folder);
  return folder.size() < kFolderBuffer ? folder : std::string();
}

File File::getUserTempDir() {
  return platform::FromNativePath(boost::filesystem::temp_directory_path().string());
}

std::string File::getCompanyFolder(bool addSlash) { return addSlash ? "Velorin\\" : "Velorin"; }
std::wstring File::getCompanyFolderW(bool addSlash) { return addSlash ? L"Velorin\\" : L"Velorin"; }

File File::getProgramUserDir() {
  std::string folder = getUserAppDataDir(false);
  path_rules::AddSlash(folder);
  folder += "Velorin\\TessaronQZ" + std::to_string(kProductYear) + "_RV";
  path_rules::AddSlash(folder);
  return folder;
}

File File::getProgramUserTempDir() {
  std::string folder = getProgramUserDir();
  path_rules::AddSlash(folder);
  folder += _tempFolderName.str();
  path_rules::AddSlash(folder);
  return folder;
}

std::string File::getExeDir(const char* exeName) {
  return ExeDir<char>(exeName != nullptr ? std::string(exeName)
                                         : Registry::GET_EXECUTABLE_NAME(kProductYear));
}

std::wstring File::getExeDirW(const wchar_t* exeName) {
  return ExeDir<wchar_t>(exeName != nullptr ? std::wstring(exeName)
                                            : Registry::GET_EXECUTABLE_NAMEW(kProductYear));
}

File File::getDocumentsDir() { return DocumentsDir<char>(platform::DocumentsFolder()); }

std::wstring File::getDocumentsDirW() { return DocumentsDir<wchar_t>(platform::DocumentsFolder()); }

bool File::getFreeSpace(const std::string& path, std::uint64_t& freeToCaller, std::uint64_t& total,
                        std::uint64_t& totalFree) {
  if (path.size() > kMaxFreeSpacePath) return false;
  std::uint64_t caller = 0;
  std::uint64_t all = 0;
  std::uint64_t all_free = 0;
  if (!platform::FreeDiskSpace(platform::ToNativePath(path), &caller, &all, &all_free)) {
    return false;
  }
  freeToCaller = caller;
  total = all;
  totalFree = all_free;
  return true;
}

}  // namespace TypesDll
