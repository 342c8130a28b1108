#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; silent when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev
  libbullet-dev librecast-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libegl-dev libgles-dev
  libfreetype-dev libfontconfig-dev fonts-noto-cjk libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  openjdk-17-jdk-headless
)
# `deps.sh fuzz`: also clang and its libFuzzer runtime, for `make fuzz` only.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "deps.sh: missing Debian packages (install them as root): ${missing[*]}" >&2
  exit 1
fi

echo "deps.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! { "${run[@]}" apt-get update -qq && "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >/tmp/ragbrawl-deps.log 2>&1; then
  echo "deps.sh: could not install: ${missing[*]} (see /tmp/ragbrawl-deps.log)" >&2
  exit 1
fi
