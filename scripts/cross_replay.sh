#!/usr/bin/env bash
# Replays across CPUs: a run recorded by one build plays on the other and must end "the same".
#   cross_replay.sh X86_BUILD ARM64_BUILD EMULATOR WORK_DIR
# The builds' folders (ragbrawl and tests/engine/physics/step_hashes in each); EMULATOR runs the
# arm64 programs ("qemu-aarch64 -L /"). First the physics alone: every step of a level-sized load
# must give the same digest on both, else the first frame that differs is named. Then, in
# WORK_DIR: arm64-demo.replay (the arm64 demo, recorded by `make test-arm64`'s demo run) is
# replayed by x86; x86 records its own demo, which arm64 replays; and a session played with
# fingers on level 1 (walking, punching, the help button and its rewarded video, during which the
# game is held) is recorded on each and replayed on the other.
set -euo pipefail
x86_build=$1
arm_build=$2
emulator=$3
dir=$4
x86=$x86_build/ragbrawl
arm="$emulator $arm_build/ragbrawl"
cd "$dir"

fail() { echo "cross replay: $*" >&2; exit 1; }

"$x86_build/tests/engine/physics/step_hashes" 600 >x86-steps.txt || fail "x86 step_hashes failed"
$emulator "$arm_build/tests/engine/physics/step_hashes" 600 >arm64-steps.txt || fail "arm64 step_hashes failed"
if ! cmp -s x86-steps.txt arm64-steps.txt; then
  first=$(diff x86-steps.txt arm64-steps.txt | sed -n 's/^< \(frame [0-9]*\):.*/\1/p' | head -1)
  fail "the physics steps of x86 and arm64 part at ${first:-the end}"
fi
echo "physics: x86 and arm64 step alike for $(wc -l <x86-steps.txt) frames"

# The end line of a replay run: "replay: N frames, state hash H, recorded ...: the same".
replays_same() {  # NAME GAME FILE
  local out
  out=$($2 --replay "$3" 2>"$3.$1.err") || { echo "$out" >&2; fail "$1 does not replay $3 the same"; }
  grep -q ': the same$' <<<"$out" || { echo "$out" >&2; fail "$1 does not replay $3 the same"; }
  out=$(tail -n 1 <<<"$out")
  echo "$1 replays $3: ${out#replay: }"
}

# The session, as frames of finger input (kind 6 down, 7 move, 8 up; [kind, key, down, x, y,
# source, finger]) at 60 frames a second. Its end line gets the state hash the recording
# build reaches when it plays the session.
version=$(sed -n '1s/.*"version":"\([^"]*\)".*/\1/p' arm64-demo.replay)
[ -n "$version" ] || fail "arm64-demo.replay has no version in its header"
{
  echo "{\"replay\":1,\"version\":\"$version\",\"seed\":\"37\",\"scene\":2,\"bot\":false,\"host\":\"sim\",\"sim_video\":\"watch\",\"frames\":-1,\"prefs\":{}}"
  for f in $(seq 1 900); do
    in=""
    case $f in
      10) in='[6,0,true,170,550,0,0]' ;;   # the left thumb on the stick...
      11) in='[7,0,false,170,440,0,0]' ;;  # ...pushed forward
      120) in='[6,0,true,1075,65,0,2]' ;;  # the help button
      122) in='[8,0,false,1075,65,0,2]' ;;
      150) in='[6,0,true,490,440,0,2]' ;;  # its tip's confirm button: the rewarded video
      152) in='[8,0,false,490,440,0,2]' ;;
      700) in='[8,0,false,170,440,0,0]' ;;
    esac
    # The right thumb punches every 40 frames.
    if [ $((f % 40)) -eq 20 ]; then in="${in:+$in,}[6,0,true,1135,575,0,1]"; fi
    if [ $((f % 40)) -eq 23 ]; then in="${in:+$in,}[8,0,false,1135,575,0,1]"; fi
    t=$(printf '%d.%06d' $((f / 60)) $(( (f % 60) * 1000000 / 60 )))
    echo "{\"f\":$f,\"t\":$t${in:+,\"in\":[$in]}}"
  done
} >session.txt

record_session() {  # NAME GAME -> NAME-fingers.replay
  local out hash
  { cat session.txt; echo '{"end":900,"hash":"0000000000000000"}'; } >"$1-fingers.in"
  out=$($2 --replay "$1-fingers.in" 2>"$1-fingers.err") || true
  hash=$(sed -n 's/^replay: 900 frames, state hash \([0-9a-f]\{16\}\),.*/\1/p' <<<"$out")
  [ -n "$hash" ] || { echo "$out" >&2; fail "$1 did not play the finger session"; }
  grep -q '回满血量' "$1-fingers.err" || fail "$1's finger session did not get the video's reward"
  { cat session.txt; echo "{\"end\":900,\"hash\":\"$hash\"}"; } >"$1-fingers.replay"
  rm -f "$1-fingers.in"
}

$x86 --headless --bot --record x86-demo.replay >x86-demo.txt 2>&1 || { cat x86-demo.txt >&2; fail "the x86 demo failed"; }
record_session x86 "$x86"
record_session arm64 "$arm"
replays_same x86 "$x86" arm64-demo.replay
replays_same arm64 "$arm" x86-demo.replay
replays_same x86 "$x86" arm64-fingers.replay
replays_same arm64 "$arm" x86-fingers.replay
