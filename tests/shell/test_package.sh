#!/bin/sh
# The Debian package as CPack builds it from this build tree: the files it
# must carry (the guides of docs/ among them), a stripped binary, a
# machine-readable copyright file whose licence is the source tree's
# LICENSE, and lintian without errors; and a plain `cmake --install`
# installs the binary stripped too.
# Arguments: the cmake and cpack commands, the build tree, a work folder,
# the source tree.
# Ends with 77 (skipped) where dpkg-deb or lintian is missing.
set -u
cmake=$1 cpack=$2 build=$3 work=$4 source=$5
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

# The guides --help and the manual page name and the pictures they show,
# as they are in docs/ (docs/images/ as images/), and the README.
for file in "$source"/docs/*.md "$source"/docs/*.png "$source"/docs/images/*; do
  name=${file#"$source"/docs/}
  printf '%s\n' "$contents" | grep -qx -- "./usr/share/doc/pigmento/$name" ||
    fail "the package has no /usr/share/doc/pigmento/$name"
done
printf '%s\n' "$contents" | grep -qx -- ./usr/share/doc/pigmento/README.md || fail "the package has no README.md"
# Every picture and guide the installed README links to is beside it.
dpkg-deb -x "$deb" "$work/root"
for link in $(grep -o '](\([^)#]*\)' "$work/root/usr/share/doc/pigmento/README.md" | sed 's/^](//'); do
  [ -e "$work/root/usr/share/doc/pigmento/$link" ] || fail "the installed README links to $link, which is not installed"
done

stripped() {
  ! readelf -S -W "$1" | grep -q -e '\.debug_' -e '\.symtab'
}
stripped "$work/root/usr/bin/pigmento" || fail "the package's usr/bin/pigmento carries debug information or symbols"
"$cmake" --install "$build" --prefix "$work/install" >"$work/install.log" 2>&1 || fail "cmake --install failed"
stripped "$work/install/bin/pigmento" || fail "cmake --install installs pigmento with debug information or symbols"
zcat "$work/root/usr/share/doc/pigmento/changelog.gz" | head -1 | grep -q "^pigmento ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog's first entry is not the package's version"

# The copyright file in Debian's machine-readable form (DEP-5): every file
# under one licence, given in full in its own paragraph, and that licence
# is LICENSE's, word for word.
copyright=$work/root/usr/share/doc/pigmento/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file does not start with the machine-readable format's Format line"
# Paragraph N of the copyright file (blank lines part them).
paragraph() {
  awk -v want="$1" 'BEGIN { RS = "" } NR == want { print; exit }' "$copyright"
}
files=$(paragraph 2)
printf '%s\n' "$files" | grep -qx 'Files: \*' || fail "the copyright file's second paragraph is not 'Files: *'"
printf '%s\n' "$files" | grep -qx 'Copyright: 2026 The Pigmento developers' ||
  fail "the Files paragraph does not name 2026 The Pigmento developers"
printf '%s\n' "$files" | grep -qx 'License: Expat' || fail "the Files paragraph's licence is not Expat (MIT)"
licence=$(paragraph 3)
printf '%s\n' "$licence" | head -1 | grep -qx 'License: Expat' ||
  fail "the copyright file has no stand-alone Expat licence paragraph"
# The paragraph's text unfolded (one leading blank off, '.' lines blank)
# against LICENSE from its permission notice on.
printf '%s\n' "$licence" | sed -e 1d -e 's/^ //' -e 's/^\.$//' >"$work/licence-in-copyright"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" >"$work/licence-in-tree"
[ -s "$work/licence-in-tree" ] && cmp -s "$work/licence-in-copyright" "$work/licence-in-tree" ||
  fail "the copyright file's licence text differs from LICENSE's: $(diff "$work/licence-in-tree" "$work/licence-in-copyright" | head -5)"
grep -qx 'Copyright (c) 2026 The Pigmento developers' "$source/LICENSE" ||
  fail "LICENSE does not name 2026 The Pigmento developers"
for guide in "$source"/docs/*.md; do
  cmp -s "$guide" "$work/root/usr/share/doc/pigmento/$(basename "$guide")" ||
    fail "the package's $(basename "$guide") is not docs/$(basename "$guide")"
done

# Errors fail; warnings and notes are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian found errors"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, lintian without errors"
