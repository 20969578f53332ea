#!/bin/sh
# The README's plain build: a configure without options, then a build, in a
# folder of its own. It yields the program (pigmento, its Pigmento link and
# PIGMENTO.COM) and nothing of the tests and benchmarks: no test binaries,
# no DOS test programs.
# Arguments: the cmake command, the source tree, a work folder.
set -u
cmake=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
"$cmake" -S "$source" -B "$work" >"$work.configure.log" 2>&1 || {
  cat "$work.configure.log"
  echo "FAIL: the plain configure failed"
  exit 1
}
"$cmake" --build "$work" -j2 >"$work.build.log" 2>&1 || {
  tail -40 "$work.build.log"
  echo "FAIL: the plain build failed"
  exit 1
}
failures=0
for product in pigmento Pigmento PIGMENTO.COM; do
  [ -e "$work/$product" ] || { echo "FAIL: the plain build made no $product"; failures=$((failures + 1)); }
done
# What the tests and benchmarks run: their binaries and the DOS programs
# of tests/pc/dos and bench.
extra=$(find "$work" -path "$work/CMakeFiles" -prune -o -type f \( -name '*_tests' -o -name '*_bench' \
  -o -name '*.COM' ! -name PIGMENTO.COM \) -print)
if [ -n "$extra" ]; then
  echo "FAIL: the plain build made what only the tests and benchmarks need:"
  echo "$extra"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "plain build: pigmento, Pigmento and PIGMENTO.COM, no test programs"
