#!/bin/sh
# tools/install-deps --list: the first install (no option) names only what
# builds and runs the program, no test peer; --web adds the page's
# toolchain and nothing of the tests; --tests adds the peers; an unknown
# option is refused. --list installs nothing, so this runs anywhere.
# Arguments: the source tree.
set -u
tool=$1/tools/install-deps
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
plain=$("$tool" --list) || fail "--list failed"
web=$("$tool" --web --list) || fail "--web --list failed"
tests=$("$tool" --tests --list) || fail "--tests --list failed"
has() { printf '%s\n' "$1" | grep -qx "$2"; }
for p in build-essential cmake libtickit-dev libpng-dev libfreetype-dev; do
  has "$plain" "$p" || fail "--list lacks $p, which the build needs"
done
for p in chromium firefox-esr emscripten qemu-system-x86 xterm rxvt-unicode dosbox lintian nodejs libgtest-dev; do
  has "$plain" "$p" && fail "--list names $p, a test peer"
  has "$tests" "$p" || fail "--tests --list lacks $p"
done
for p in emscripten nodejs; do has "$web" "$p" || fail "--web --list lacks $p"; done
for p in chromium dosbox libgtest-dev; do has "$web" "$p" && fail "--web --list names $p, a test peer"; done
for p in $plain; do has "$tests" "$p" || fail "--tests --list leaves out $p of the build"; done
"$tool" --bogus --list >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option was not refused with status 2"
[ $failures -eq 0 ] && echo "install-deps lists: ok"
exit $((failures != 0))
