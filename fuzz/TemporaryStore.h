// Fuzz targets that write settings never touch the user's store: unless a
// store folder is given, the first call points the store at a fresh folder.
#ifndef FUZZ_TEMPORARYSTORE_H_
#define FUZZ_TEMPORARYSTORE_H_

#include <stdlib.h>

#include <cstdlib>
#include <string>

// `pattern` is a mkdtemp template ending in "XXXXXX".
inline void UseTemporaryStore(const char* pattern) {
  static bool done = false;
  if (done) return;
  done = true;
  const char* folder = std::getenv("TESSARON_REGISTRY_DIR");
  if (folder == nullptr || *folder == 0) {
    std::string temp = pattern;
    if (::mkdtemp(&temp[0]) == nullptr) std::abort();
    ::setenv("TESSARON_REGISTRY_DIR", temp.c_str(), 1);
  }
}

#endif  // FUZZ_TEMPORARYSTORE_H_
