#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds, default 10) from its seed corpus. New inputs go to a scratch
# folder, never into the tree's corpus.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
bash "$here/scripts/setup.sh"
CC=clang CXX=clang++ bash "$here/scripts/build.sh" "$here/build-fuzz" \
  -DTESSARON_BUILD_FUZZ=ON -DTESSARON_BUILD_TESTS=OFF
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TESSARON_REGISTRY_DIR="$work/registry"
for target in "$here"/build-fuzz/fuzz/*_fuzz; do
  name="$(basename "$target")"
  format="${name%_fuzz}"
  mkdir -p "$work/$name"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    "$work/$name" "$here/fuzz/corpus/$format" > "$work/$name.log" 2>&1 \
    || { tail -50 "$work/$name.log"; exit 1; }
  tail -1 "$work/$name.log"
done
