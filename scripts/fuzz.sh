#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitized tree (build_sanitized.sh)
# and runs each for a bounded time (seconds, default 10) from its seed
# corpus, as many side by side as there are cores. New inputs go to a
# scratch folder, never into the tree's corpus; each target has a registry
# store of its own there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build_sanitized.sh" --target fuzz_targets
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one target; its output goes to <work>/<name>.log, its exit code to
# <work>/<name>.status.
fuzz_one() {
  local target="$1" name
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  local status=0
  TESSARON_REGISTRY_DIR="$work/$name.registry" \
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    "$work/$name" "$here/fuzz/corpus/${name%_fuzz}" > "$work/$name.log" 2>&1 || status=$?
  echo "$status" > "$work/$name.status"
}

targets=("$here"/build-sanitize/fuzz/*_fuzz)
jobs="$(nproc)"
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  if [ "$(cat "$work/$name.status")" = 0 ]; then
    echo "$name: $(tail -1 "$work/$name.log")"
  else
    echo "$name failed:"
    tail -50 "$work/$name.log"
    failed=1
  fi
done
exit "$failed"
