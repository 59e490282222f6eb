#!/usr/bin/env bash
# Builds the sanitized tree (build_sanitized.sh: clang, address and
# undefined-behaviour sanitizers, no recovery) and runs the whole test suite
# there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build_sanitized.sh"
cd "$here/build-sanitize"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --no-tests=error --output-on-failure --parallel "$(nproc)"
