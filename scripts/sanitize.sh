#!/usr/bin/env bash
# Builds with address and undefined-behaviour sanitizers (no recovery) and
# runs the same test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build-asan" -DTESSARON_SANITIZE=ON
cd "$here/build-asan"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --no-tests=error --output-on-failure --parallel "$(nproc)"
