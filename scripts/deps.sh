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
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libegl-dev libgles-dev
  libfreetype-dev libfontconfig-dev fonts-noto-cjk libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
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
  for p in libsdl2-dev libsdl2-mixer-dev $jack libepoxy-dev libgl1-mesa-dri \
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

# How long to wait for another package manager (an install elsewhere, the daily unattended
# upgrade) to let go of its lock before giving up.
lock_wait=${RAGBRAWL_APT_LOCK_WAIT:-900}
case "$lock_wait" in
  ''|*[!0-9]*) echo "deps.sh: RAGBRAWL_APT_LOCK_WAIT must be a number of seconds, not: $lock_wait" >&2; exit 2 ;;
esac
deadline=$(( $(date +%s) + lock_wait ))

# A log of our own (mktemp: a fresh file only we can write), kept and named only on failure.
log=$(mktemp "${TMPDIR:-/tmp}/ragbrawl-deps.XXXXXXXX") || { echo "deps.sh: cannot create a log file" >&2; exit 1; }

# apt-get waits for dpkg's lock itself (DPkg::Lock::Timeout), but not for the package lists' lock
# (apt-get update) or the download lock, which the daily unattended upgrade holds while it
# fetches; on those it fails at once, so that failure is retried until the deadline. The
# environment goes through env: sudo would drop it. LC_ALL=C keeps apt's error text matchable.
waited=0
apt_get() {
  local from now
  while :; do
    from=$(( $(wc -l <"$log") + 1 ))
    now=$(date +%s)
    if "${run[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C \
         apt-get -o DPkg::Lock::Timeout=$(( deadline > now ? deadline - now : 0 )) "$@" >>"$log" 2>&1; then
      return 0
    fi
    tail -n "+$from" "$log" | grep -q '^E: Could not get lock' || return 1
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    if [ $waited -eq 0 ]; then
      echo "deps.sh: another package manager holds its lock; waiting up to $lock_wait s" >&2
      waited=1
    fi
    sleep 5
  done
}

echo "deps.sh: installing ${missing[*]}" >&2
if [ $arm64 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${run[@]}" dpkg --add-architecture arm64
fi
if ! { apt_get update -qq && apt_get install -y -qq --no-install-recommends "${missing[@]}"; }; then
  echo "deps.sh: could not install: ${missing[*]} (see $log)" >&2
  exit 1
fi
rm -f "$log"
