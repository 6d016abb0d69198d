#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libode-dev zlib1g-dev libsquish-dev libexpat1-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev bison
  libfreetype-dev fonts-dejavu-core
)
# Benchmark peers, not needed to build or test: with BENCH_PEERS=1 the
# graphics benchmark also gets Mesa's llvmpipe (OSMesa) to compare with, and
# the script interpreter's benchmark Lua 5.4.
if [ "${BENCH_PEERS:-0}" = 1 ]; then
  packages+=(libosmesa6-dev lua5.4 liblua5.4-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
