#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included, so they
# keep compiling) and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build" -DTESSARON_BUILD_BENCH=ON
cd "$here/build"
ctest --no-tests=error --output-on-failure --parallel "$(nproc)"
