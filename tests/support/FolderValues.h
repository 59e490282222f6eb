// The well-known folders as a test chooses them. The folder table reads its
// folders (COMMONAPPDATADIR, USERAPPDATADIR, ...) once, from
// HKEY_LOCAL_MACHINE registry root + "Environment Params"; these helpers
// start it over under a test's own root and forget it again at the end.
//
// Usage (in a fixture whose registry store is already a temporary one):
//
//   UseFolderValues(kRoot, {{"COMMONAPPDATADIR", "D:\\data"}});
//   ...
//   ForgetFolderValues();  // in the destructor
#ifndef TESTS_SUPPORT_FOLDERVALUES_H_
#define TESTS_SUPPORT_FOLDERVALUES_H_

#include <boost/test/unit_test.hpp>
#include <initializer_list>
#include <string>
#include <utility>

#include "Types/Base/Registry.h"
#include "Types/Base/internal/FolderTable.h"

namespace tessaron_test {

// Writes one folder value under `root` + "Environment Params".
inline void SetFolderValue(const std::string& root, const char* name, const char* value) {
  BOOST_REQUIRE(TypesDll::Registry::WriteString(platform::HKEY_LOCAL_MACHINE,
                                                root + "Environment Params", name, value, 0));
}

// Forgets what the folder table read, makes `root` the registry root and
// writes each folder value under it.
inline void UseFolderValues(
    const std::string& root,
    std::initializer_list<std::pair<const char*, const char*>> values = {}) {
  TypesDll::internal::ResetFolderTable();
  TypesDll::Registry::setRegistryRoot(root);
  for (const auto& [name, value] : values) SetFolderValue(root, name, value);
}

// Forgets the folder table and clears the registry root.
inline void ForgetFolderValues() {
  TypesDll::internal::ResetFolderTable();
  TypesDll::Registry::setRegistryRoot("");
}

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_FOLDERVALUES_H_
