#!/bin/sh
# Every libFuzzer target (cmake --preset fuzz: clang, ASan + UBSan, no
# recovery) run for RUNS inputs, seeded from its kept corpus
# (fuzz/corpus/<target>/, which CI replays: fuzz/README.md). A fault, a
# leak, a timeout or a job that did not finish its runs fails the bench,
# and the input is kept in fuzz/found/. What the runs found is merged back
# into the kept corpus, minimised: only inputs that reach edges the others
# miss.
# Prints, per target: inputs run, wall seconds, inputs per second, and the
# kept corpus's files and bytes.
#
#   bench/fuzz_bench.sh [RUNS [WORKERS [TARGET...]]]
#     RUNS     inputs per target, default 10000000, split over the workers
#     WORKERS  processes per target, default 2 (each is one core)
#     TARGET   names such as terminal_key_decoder; default every target built
#   FUZZ_BUILD=dir picks the build tree (default build-fuzz), FUZZ_KEEP=0
#   leaves the kept corpora as they are, FUZZ_SECONDS=n ends each target's
#   jobs after n seconds (for a target too slow for RUNS: the figures then
#   say how many inputs it ran).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$top/build-fuzz}
runs=${1:-10000000}
workers=${2:-2}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
if [ $# -eq 0 ]; then
  set --
  for program in "$build"/fuzz/fuzz_*; do set -- "$@" "${program##*/fuzz_}"; done
fi
work=$(mktemp -d /tmp/pigmento-fuzz-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
per_worker=$(( (runs + workers - 1) / workers ))
failed=0

for target in "$@"; do
  program=$build/fuzz/fuzz_$target
  [ -x "$program" ] || { echo "$target: no $program (cmake --preset fuzz && cmake --build --preset fuzz)" >&2; exit 1; }
  kept=$top/fuzz/corpus/$target
  mkdir -p "$kept" "$work/$target/found" "$work/$target/logs"
  dict=
  limit=
  [ -n "${FUZZ_SECONDS:-}" ] && limit=-max_total_time=$FUZZ_SECONDS
  [ -f "$top/fuzz/$target.dict" ] && dict=-dict=$top/fuzz/$target.dict
  start=$(date +%s)
  # Each job writes fuzz-<n>.log in the folder it starts in.
  (cd "$work/$target/logs" && "$program" $dict $limit -runs="$per_worker" -jobs="$workers" -workers="$workers" \
    -artifact_prefix="$work/$target/" -print_final_stats=1 "$work/$target/found" "$kept" >/dev/null 2>&1) || true
  seconds=$(( $(date +%s) - start ))
  done_runs=0
  for log in "$work/$target/logs"/fuzz-*.log; do
    n=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
    if [ -z "$n" ]; then
      echo "$target: a job did not finish ($log):" >&2
      grep -E 'ERROR|runtime error|SUMMARY|deadly|timeout' "$log" | head -20 >&2 || tail -20 "$log" >&2
      failed=1
      continue
    fi
    done_runs=$((done_runs + n))
  done
  for artifact in "$work/$target"/crash-* "$work/$target"/leak-* "$work/$target"/timeout-* "$work/$target"/oom-*; do
    [ -e "$artifact" ] || continue
    mkdir -p "$top/fuzz/found"
    cp "$artifact" "$top/fuzz/found/$target-${artifact##*/}"
    echo "$target: fault input kept as fuzz/found/$target-${artifact##*/}" >&2
    failed=1
  done
  if [ "${FUZZ_KEEP:-1}" = 1 ]; then
    mkdir "$work/$target/merged"
    # Edges alone (no hit counts): the fewest inputs that reach every path.
    "$program" -merge=1 -use_counters=0 "$work/$target/merged" "$kept" "$work/$target/found" \
      >"$work/$target/merge.log" 2>&1
    rm -rf "$kept" && mv "$work/$target/merged" "$kept"
  fi
  files=$(find "$kept" -type f | wc -l)
  bytes=$(find "$kept" -type f -exec cat {} + | wc -c)
  rate=$(( done_runs / (seconds > 0 ? seconds : 1) ))
  printf '%-26s %10d inputs %7d s %8d/s   corpus %5d files %8d bytes\n' \
    "$target" "$done_runs" "$seconds" "$rate" "$files" "$bytes"
done
exit $failed
