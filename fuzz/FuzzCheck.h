// The fuzz targets' invariant check: a broken invariant is reported on the
// standard error and ends the run with abort, which the fuzzer records as a
// crash with its input.
#ifndef FUZZ_FUZZCHECK_H_
#define FUZZ_FUZZCHECK_H_

#include <cstdio>
#include <cstdlib>

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

#endif  // FUZZ_FUZZCHECK_H_
