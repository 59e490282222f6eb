#!/usr/bin/env bash
# Installs what is missing, builds, and runs Vorezuz with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" >&2
bash "$here/scripts/build.sh" "$here/build" >/dev/null
exec "$here/build/bin/Vorezuz" "$@"
