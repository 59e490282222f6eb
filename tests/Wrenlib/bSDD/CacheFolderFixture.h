// The data-dictionary client over a fresh registry store and a scratch drive
// D: (those of `Base`, a LogCapture or a fixture built on one) whose
// per-user application-data folder is D:\user, so that the reply cache lies
// in D:\user\bSDD_cache. The reply cache and the folder table are emptied
// before and after each test, as in a new process.
#ifndef TESTS_WRENLIB_BSDD_CACHEFOLDERFIXTURE_H_
#define TESTS_WRENLIB_BSDD_CACHEFOLDERFIXTURE_H_

#include <boost/filesystem.hpp>
#include <boost/test/unit_test.hpp>
#include <set>
#include <string>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"
#include "Wrenlib/bSDD/internal/ReplyCache.h"
#include "support/FolderValues.h"
#include "support/LogCapture.h"
#include "support/Scratch.h"

namespace tessaron_test {

template <typename Base = LogCapture>
struct CacheFolderFixtureOn : Base {
  static constexpr char kRoot[] = "Software\\Velorin\\CacheTest\\";

  // `user_folder` false leaves USERAPPDATADIR unset (folder 1 then reads as
  // a lone backslash).
  explicit CacheFolderFixtureOn(bool user_folder = true) {
    bSDD::internal::ResetReplyCache();
    UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}});
    if (user_folder) SetFolderValue("USERAPPDATADIR", "D:\\user");
  }
  ~CacheFolderFixtureOn() {
    bSDD::internal::ResetReplyCache();
    ForgetFolderValues();
  }

  static void SetFolderValue(const char* name, const char* value) {
    tessaron_test::SetFolderValue(kRoot, name, value);
  }

  // The cache folder as the system names it, and natively.
  static std::wstring CacheFolder() { return L"D:\\user\\bSDD_cache"; }
  std::string NativeCache(const std::string& name = std::string()) const {
    return this->dir.File("user/bSDD_cache") + (name.empty() ? "" : "/" + name);
  }
  // The names of the files below the cache folder, with their sub-folders.
  std::set<std::string> CacheFiles() const {
    std::set<std::string> names;
    const boost::filesystem::path root = NativeCache();
    if (!boost::filesystem::exists(root)) return names;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(root)) {
      if (boost::filesystem::is_regular_file(entry.path())) {
        names.insert(entry.path().lexically_relative(root).generic_string());
      }
    }
    return names;
  }
  // Every file below the scratch drive.
  std::set<std::string> DriveFiles() const {
    std::set<std::string> names;
    for (const auto& entry : boost::filesystem::recursive_directory_iterator(this->dir.path())) {
      if (boost::filesystem::is_regular_file(entry.path())) {
        names.insert(entry.path().lexically_relative(this->dir.path()).generic_string());
      }
    }
    return names;
  }
};

using CacheFolderFixture = CacheFolderFixtureOn<>;

}  // namespace tessaron_test

#endif  // TESTS_WRENLIB_BSDD_CACHEFOLDERFIXTURE_H_
