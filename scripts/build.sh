#!/usr/bin/env bash
# Configures and builds into a build folder.
# Usage: scripts/build.sh <build-dir> [--target <name>]... [extra cmake arguments...]
# Builds everything unless targets are named, with every core unless
# CMAKE_BUILD_PARALLEL_LEVEL names a number. The configure output is kept in
# <build-dir>.configure.log and shown when configuring fails; the build shows
# its progress and every error. TESSARON_DEBUG_INFO=OFF in the environment
# builds without debug information (CI does: nobody debugs its builds).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$here/build}"
shift || true
targets=()
names=()
cmake_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target)
      names+=("${2:?--target needs a target name}")
      targets+=(--target "$2")
      shift 2
      ;;
    *) cmake_args+=("$1"); shift ;;
  esac
done
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1
echo "configuring $dir"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARON_WERROR=ON -DTESSARON_DEBUG_INFO="${TESSARON_DEBUG_INFO:-ON}" "${cmake_args[@]}" \
  > "$dir.configure.log" 2>&1 || {
  cat "$dir.configure.log" >&2
  echo "configuring $dir failed (log: $dir.configure.log)" >&2
  exit 1
}
echo "building ${names[*]:-everything} in $dir"
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
