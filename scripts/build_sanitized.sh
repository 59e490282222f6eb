#!/usr/bin/env bash
# Configures and builds the sanitized tree in build-sanitize: clang, address
# and undefined-behaviour sanitizers without recovery, and every object
# instrumented for fuzzing, so the sanitized test suite (sanitize.sh) and
# the fuzz targets (fuzz.sh) come from one build of the libraries. It is
# optimised at -O1, as sanitized and fuzzing builds usually are: it runs
# fast enough and compiles in much less time than at -O2.
# Arguments go to build.sh (--target <name>, cmake arguments).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CC=clang CXX=clang++ exec bash "$here/scripts/build.sh" "$here/build-sanitize" \
  -DTESSARON_SANITIZE=ON -DTESSARON_BUILD_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" "$@"
