#!/usr/bin/env bash
# Installs what is missing, builds Vorezuz and its libraries (nothing else),
# and runs Vorezuz with the given arguments. The set-up and the build report
# on standard error (progress, and every error when one fails), so standard
# output holds only what Vorezuz prints.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh" >&2
bash "$here/scripts/build.sh" "$here/build" --target Vorezuz >&2
exec "$here/build/bin/Vorezuz" "$@"
