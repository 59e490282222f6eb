#!/usr/bin/env bash
# Installs every system package the build, the tests, the benchmarks and the
# fuzzers need, on Debian 12. Does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3
  clang libclang-rt-14-dev
  libboost-dev libboost-program-options-dev libboost-filesystem-dev
  libboost-regex-dev libboost-thread-dev libboost-system-dev libboost-test-dev
  nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev libminizip-dev
  libsqlite3-dev libc-ares-dev libbenchmark-dev libmuparser-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
