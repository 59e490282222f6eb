/*
 * Gives the user's documents and configuration folders, a shared data folder and the temporary
 * folder from XDG and TMPDIR variables, with fixed fallbacks, and reports disk space through
 * statvfs. The Answered forms fall back below the profile folder and may raise NoAnswer; the plain
 * forms hand them to OrWithoutAnswer with an empty string.
 */
#include "Types/Platform/internal/KnownFolders.h"

#include <sys/statvfs.h>

#include <cstdlib>

#include "Types/Base/internal/NoAnswer.h"
#include "Types/Platform/internal/System.h"

namespace platform {
namespace {

// The variable's value when it is an absolute path, else "".
std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // A relative value such as "docs" counts the same as an unset one.
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// The variable's folder, else `name` below the profile folder; raises
// NoAnswer as UserProfileFolderAnswered does.
std::string VariableOrBelowProfile(const char* variable, const char* name) {
  std::string folder = AbsoluteVariable(variable);
  if (!folder.empty()) return folder;
  std::string profile = UserProfileFolderAnswered();
  // An empty profile gives "" rather than a bare relative "Documents".
  if (profile.empty()) return profile;
  // Profile "/home/u" with name ".config" gives "/home/u/.config"; a trailing "/" is not doubled.
  if (profile.back() != '/') profile.push_back('/');
  return profile + name;
}

}  // namespace

std::string DocumentsFolderAnswered() {
  return VariableOrBelowProfile("XDG_DOCUMENTS_DIR", "Documents");
}

std::string UserAppDataFolderAnswered() {
  return VariableOrBelowProfile("XDG_CONFIG_HOME", ".config");
}

std::string DocumentsFolder() {
  return TypesDll::internal::OrWithoutAnswer(std::string(), DocumentsFolderAnswered);
}

std::string UserAppDataFolder() {
  return TypesDll::internal::OrWithoutAnswer(std::string(), UserAppDataFolderAnswered);
}

std::string CommonAppDataFolder() {
  const char* value = std::getenv("XDG_DATA_DIRS");
  std::string list = value != nullptr ? value : "";
  std::size_t start = 0;
  // For "rel::/opt/share:/usr/share", "rel" is skipped as not absolute and the empty entry as
  // empty, so "/opt/share" is returned.
  while (start < list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start && list[start] == '/') return list.substr(start, end - start);
    start = end + 1;
  }
  return "/usr/local/share";
}

std::string TempFolder() {
  std::string folder = AbsoluteVariable("TMPDIR");
  return folder.empty() ? std::string("/tmp") : folder;
}

bool FreeDiskSpace(const std::string& native_path, std::uint64_t* free_to_caller,
                   std::uint64_t* total, std::uint64_t* total_free) {
  struct statvfs info {};
  // Null out pointers are skipped, and none is written on failure.
  if (native_path.empty() || ::statvfs(native_path.c_str(), &info) != 0) return false;
  // The block counts are in f_frsize units; f_bsize is used when that is zero.
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, which f_bfree counts.
  if (free_to_caller != nullptr) *free_to_caller = unit * info.f_bavail;
  if (total != nullptr) *total = unit * info.f_blocks;
  if (total_free != nullptr) *total_free = unit * info.f_bfree;
  return true;
}

}  // namespace platform
