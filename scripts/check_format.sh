#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as the tree's
# .clang-format says, with the clang-format that setup.sh installs (Debian's
# version 14), so the verdict is the same on every machine. Names each place
# that differs and fails when there is one. To mend a file:
# clang-format-14 -i <file>.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
command -v clang-format-14 > /dev/null || {
  echo "clang-format-14 is missing: run scripts/setup.sh" >&2
  exit 1
}
count="$(git ls-files -- '*.cpp' '*.h' | wc -l)"
git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 50 -P "$(nproc)" clang-format-14 --style=file --dry-run --Werror || {
  echo "format check failed: format the files named above with clang-format-14 -i" >&2
  exit 1
}
echo "format check: $count files clean"
