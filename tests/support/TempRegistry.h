// A fresh, empty registry store for the length of one test: both roots'
// store files live in a new scratch folder (TESSARON_REGISTRY_DIR points
// there), and the previous store is back when the object goes away. Never
// the user's own store.
#ifndef TESTS_SUPPORT_TEMPREGISTRY_H_
#define TESTS_SUPPORT_TEMPREGISTRY_H_

#include <string>

#include "support/Scratch.h"

namespace tessaron_test {

class TempRegistry {
 public:
  TempRegistry();
  ~TempRegistry();
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  // The folder holding the store files.
  const std::string& folder() const { return dir_.path(); }
  // The native path of the current user's store file.
  std::string CurrentUserFile() const { return dir_.File("HKEY_CURRENT_USER.sqlite"); }

 private:
  ScratchDir dir_;
  bool had_previous_ = false;
  std::string previous_;
};

}  // namespace tessaron_test

#endif  // TESTS_SUPPORT_TEMPREGISTRY_H_
