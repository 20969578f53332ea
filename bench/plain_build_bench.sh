#!/bin/sh
# The README's plain build from scratch (`cmake -S . -B build && cmake
# --build build -j2`) beside the test preset's build of everything (tests
# and benchmarks too) from scratch, both on a clean copy of the tracked
# files, one after the other: wall seconds of each and their ratio.
#
#   bench/plain_build_bench.sh [JOBS]      # JOBS: -j for both, default 2
set -eu
jobs=${1:-2}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/pigmento-build-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

copy() {  # a clean tree of the tracked files in $work/$1
  mkdir "$work/$1"
  (cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$work/$1"
}

seconds() {  # wall seconds of the shell command $2 run in $work/$1
  start=$(date +%s.%N)
  (cd "$work/$1" && sh -c "$2" >"$work/$1.log" 2>&1) || { echo "failed: $2" >&2; tail -20 "$work/$1.log" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

copy plain
copy everything
plain=$(seconds plain "cmake -S . -B build && cmake --build build -j$jobs")
everything=$(seconds everything "cmake --preset default && cmake --build --preset default -j$jobs")
test -x "$work/plain/build/pigmento" && test -f "$work/plain/build/PIGMENTO.COM" || { echo "the plain build made no program" >&2; exit 1; }
test ! -e "$work/plain/build/tests" || { echo "the plain build built the tests" >&2; exit 1; }
awk -v p="$plain" -v e="$everything" 'BEGIN {
  printf "plain build: %.1f s\nwith tests and benchmarks: %.1f s\nplain_vs_everything: %.3f\n", p, e, p / e }'
