// Fuzz targets that use the compression module load the one the build made.
// Without it every buffer and archive would be refused alike and the target
// would run blind, so a module that cannot be loaded stops the target at its
// first input, with a message.
#ifndef FUZZ_COMPRESSMODULECHECK_H_
#define FUZZ_COMPRESSMODULECHECK_H_

#include <cstdio>
#include <cstdlib>

#include "Wrenlib/Net/internal/CompressModule.h"

// Places the module (COMPRESS_MODULE_DIR, the build's module folder) and
// checks once that it loads.
inline void UseBuiltCompressModule() {
  static const bool loaded = [] {
    Wrenlib::Compress::SetModuleFolder(COMPRESS_MODULE_DIR);
    const Wrenlib::Compress::ModuleEntries entries = Wrenlib::Compress::LoadModule();
    return entries.compress != nullptr && entries.unzOpen2_64 != nullptr;
  }();
  if (!loaded) {
    std::fprintf(stderr, "the compression module cannot be loaded from %s\n", COMPRESS_MODULE_DIR);
    std::abort();
  }
}

#endif  // FUZZ_COMPRESSMODULECHECK_H_
