#!/usr/bin/env bash
# Installs every system package the build, the tests, the benchmarks, the
# fuzzers and the format check need, on Debian 12. Does nothing when all are
# present. Installing needs root: run it as root, or as a user who may use
# sudo (it asks for the password when sudo does).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config git python3
  clang libclang-rt-14-dev clang-format clang-format-14
  libboost-dev libboost-program-options-dev libboost-filesystem-dev
  libboost-regex-dev libboost-thread-dev libboost-system-dev libboost-test-dev
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev libminizip-dev
  libsqlite3-dev libc-ares-dev libbenchmark-dev libmuparser-dev libssl-dev openssl
  dnsmasq-base
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo resets the environment, so DEBIAN_FRONTEND goes through env on the
# command line rather than through the caller's environment.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: installing them needs root; run scripts/setup.sh as root or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
