#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; silent when all are present.
# `deps.sh arm64` also installs the arm64 cross-compiler, qemu and the arm64 builds of the libraries;
# `deps.sh fuzz` also clang and its libFuzzer runtime.
set -euo pipefail

arm64=0
fuzz=0
case "${1:-}" in
  "") ;;
  arm64) arm64=1 ;;
  fuzz) fuzz=1 ;;
  *) echo "deps.sh: unknown argument: $1 (known: arm64, fuzz)" >&2; exit 2 ;;
esac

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
if [ $fuzz -eq 1 ]; then
  packages+=(clang libclang-rt-dev)
fi
if [ $arm64 -eq 1 ]; then
  # SDL2_mixer's fluidsynth needs a JACK; both architectures must have the same one.
  jack=libjack-dev
  dpkg-query -W -f='${Status}' libjack-jackd2-dev:amd64 2>/dev/null | grep -q 'install ok installed' && jack=libjack-jackd2-dev
  packages+=(crossbuild-essential-arm64 qemu-user)
  for p in libbullet-dev librecast-dev libsdl2-dev libsdl2-mixer-dev $jack libepoxy-dev libgl1-mesa-dri \
           libfreetype-dev libfontconfig-dev libstb-dev libgtest-dev libgmock-dev; do
    packages+=("$p:arm64")
  done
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
if [ $arm64 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${run[@]}" dpkg --add-architecture arm64
fi
if ! { "${run[@]}" apt-get update -qq && "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >/tmp/ragbrawl-deps.log 2>&1; then
  echo "deps.sh: could not install: ${missing[*]} (see /tmp/ragbrawl-deps.log)" >&2
  exit 1
fi
