#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libode-dev zlib1g-dev libsquish-dev libexpat1-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev bison
  libfreetype-dev fonts-dejavu-core espeak-ng
  libsdl2-dev libx11-dev xvfb xauth xdotool
  universal-ctags
  clang libclang-rt-dev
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
  # Another install running at the same time holds the package manager's
  # locks: wait for it (apt's own timeout covers dpkg's lock; the lists' lock
  # of an update is waited for by trying again).
  apt_locked() {
    local out status
    for _ in $(seq 1 90); do
      status=0
      out=$("$@" 2>&1) || status=$?
      if [ "$status" -eq 0 ]; then
        [ -z "$out" ] || printf '%s\n' "$out"
        return 0
      fi
      if ! grep -qiE "could not get lock|unable to lock|is another process using it" <<<"$out"; then
        printf '%s\n' "$out" >&2
        return "$status"
      fi
      echo "Waiting for the package manager's lock..." >&2
      sleep 10
    done
    printf '%s\n' "$out" >&2
    return 1
  }
  apt_locked $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt_locked $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi
