#!/bin/bash
# The bot demo over many seeds: every run's summary, and the warnings that must stay at zero
# (bodies past the speed cap or non-finite, navigation). Exit status 1 when any appeared.
#   bench/demo/sweep.sh [FIRST LAST [BINARY]]     (default seeds 1-30, build/release/ragbrawl)
set -u
first=${1:-1}
last=${2:-30}
bin=${3:-build/release/ragbrawl}
[ -x "$bin" ] || { echo "sweep: $bin is not built (cmake --build --preset release)" >&2; exit 2; }
levels=$("$bin" --levels) || exit 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
seq "$first" "$last" | xargs -P 4 -I{} sh -c "'$bin' --headless --bot --seed {} > '$out/{}.out' 2> '$out/{}.err'"
cap=0 nav=0 won=0 runs=0
for s in $(seq "$first" "$last"); do
  c=$(grep -c 'past the speed cap\|non-finite' "$out/$s.err")
  n=$(grep -c '^\[warn\] navigation\|^\[error\] navigation' "$out/$s.err")
  sum=$(tail -1 "$out/$s.out")
  cap=$((cap + c)); nav=$((nav + n)); runs=$((runs + 1))
  case $sum in "summary: $levels/$levels "*) won=$((won + 1)) ;; esac
  printf 'seed %s: %s; speed-cap/non-finite %d, navigation %d\n' "$s" "$sum" "$c" "$n"
done
printf 'seeds %s-%s: %d/%d runs won all %d levels; speed-cap/non-finite warnings %d, navigation warnings %d\n' \
  "$first" "$last" "$won" "$runs" "$levels" "$cap" "$nav"
[ "$cap" -eq 0 ] && [ "$nav" -eq 0 ]
