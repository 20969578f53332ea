#!/bin/sh
# The Debian package as CPack builds it from this build tree: the files it
# must carry, a stripped binary, and lintian without errors; and a plain
# `cmake --install` installs the binary stripped too.
# Arguments: the cmake and cpack commands, the build tree, a work folder.
# Ends with 77 (skipped) where dpkg-deb or lintian is missing.
set -u
cmake=$1 cpack=$2 build=$3 work=$4
for tool in dpkg-deb lintian readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package test skipped: $tool is not installed (tools/install-deps installs it)"
    exit 77
  fi
done
rm -rf "$work" && mkdir -p "$work" || exit 1
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
}
deb=$(ls "$work"/*.deb)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/pigmento ./usr/bin/Pigmento ./usr/share/man/man1/pigmento.1.gz \
  ./usr/share/man/man1/Pigmento.1.gz ./usr/share/doc/pigmento/copyright ./usr/share/doc/pigmento/changelog.gz \
  ./usr/share/bash-completion/completions/pigmento ./usr/share/bash-completion/completions/Pigmento; do
  printf '%s\n' "$contents" | grep -qx -- "$path" || fail "the package has no $path"
done

stripped() {
  ! readelf -S -W "$1" | grep -q -e '\.debug_' -e '\.symtab'
}
dpkg-deb -x "$deb" "$work/root"
stripped "$work/root/usr/bin/pigmento" || fail "the package's usr/bin/pigmento carries debug information or symbols"
"$cmake" --install "$build" --prefix "$work/install" >"$work/install.log" 2>&1 || fail "cmake --install failed"
stripped "$work/install/bin/pigmento" || fail "cmake --install installs pigmento with debug information or symbols"
zcat "$work/root/usr/share/doc/pigmento/changelog.gz" | head -1 | grep -q "^pigmento ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog's first entry is not the package's version"

# Errors fail; warnings and notes are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian found errors"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, lintian without errors"
