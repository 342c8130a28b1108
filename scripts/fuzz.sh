#!/usr/bin/env bash
# Runs each fuzz target (build/fuzz; FUZZ_TARGETS picks some) for FUZZ_SECONDS (default 60) on a copy of its corpus and
# prints one line per target: runs, seconds, crashes. Crash inputs stay in build/fuzz/crashes/.
# The targets are the build's own list (tests/fuzz/CMakeLists.txt), written beside them.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
list=build/fuzz/tests/fuzz/targets.txt
if [ -z "${FUZZ_TARGETS:-}" ] && [ ! -f "$list" ]; then
  echo "fuzz.sh: $list is missing: configure the fuzz preset first (make fuzz)" >&2
  exit 2
fi
total_crashes=0
for t in ${FUZZ_TARGETS:-$(cat "$list")}; do
  bin=build/fuzz/tests/fuzz/fuzz_$t
  work=build/fuzz/corpus/$t
  crashes=build/fuzz/crashes/$t
  mkdir -p "$work" "$crashes"
  cp -n tests/fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
  log=build/fuzz/fuzz_$t.log
  status=0
  ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$work" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  found=$(find "$crashes" -type f | wc -l)
  # A target that did not run (missing, or stopped without an input to blame) fails too.
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
    echo "fuzz.sh: $bin exited with status $status (see $log)" >&2
    found=1
  fi
  total_crashes=$((total_crashes + found))
  printf '%-11s runs %-9s time %ss  crashes %s\n' "$t" "${runs:-?}" "$seconds" "$found"
done
[ "$total_crashes" -eq 0 ]
