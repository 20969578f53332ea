#!/bin/sh
# Each host needs only its own libraries: a configure with only the headless
# host succeeds where libtickit and libvterm cannot be found, and one with
# only the terminal host where libpng and FreeType cannot. The libraries are
# hidden from CMake by a pkg-config folder without their .pc files and by
# disabling their find modules; that the hiding works is checked too (the
# host that needs them then fails to configure).
# Arguments: the cmake command, the source tree, a work folder.
set -u
cmake=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1

# A pkg-config folder with every .pc file but those named.
pc_folder_without() {
  folder=$1
  shift
  mkdir -p "$folder"
  for dir in $(pkg-config --variable pc_path pkg-config | tr : ' '); do
    [ -d "$dir" ] || continue
    for pc in "$dir"/*.pc; do
      [ -e "$pc" ] || continue
      name=$(basename "$pc" .pc)
      hidden=no
      for h in "$@"; do [ "$name" = "$h" ] && hidden=yes; done
      [ $hidden = yes ] || ln -sf "$pc" "$folder/"
    done
  done
}
pc_folder_without "$work/pc-no-terminal" tickit vterm
pc_folder_without "$work/pc-no-headless" libpng libpng16 freetype2
no_headless_libraries="-DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_Freetype=ON"

failures=0
# configure NAME EXPECTED PC_FOLDER OPTIONS...: EXPECTED is pass or fail.
configure() {
  name=$1 expected=$2 pc=$3
  shift 3
  if PKG_CONFIG_LIBDIR=$pc "$cmake" -S "$source" -B "$work/$name" -DPIGMENTO_TESTS=ON -DPIGMENTO_BENCH=ON "$@" \
    >"$work/$name.log" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    tail -20 "$work/$name.log"
    echo "FAIL: $name: the configure should $expected"
    failures=$((failures + 1))
  fi
}
configure headless-only pass "$work/pc-no-terminal" -DPIGMENTO_TERMINAL=OFF
configure terminal-needs-tickit fail "$work/pc-no-terminal" -DPIGMENTO_HEADLESS=OFF
# shellcheck disable=SC2086
configure terminal-only pass "$work/pc-no-headless" -DPIGMENTO_HEADLESS=OFF $no_headless_libraries
# shellcheck disable=SC2086
configure headless-needs-libpng fail "$work/pc-no-headless" -DPIGMENTO_TERMINAL=OFF $no_headless_libraries
[ "$failures" -eq 0 ] || exit 1
echo "host options: each host configures without the other's libraries"
