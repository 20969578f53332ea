#!/bin/bash
# The examples of `pigmento --help` and of the manual page, typed into an
# interactive bash as a user copies them: none may trip the shell (history
# expansion of !, variables for $), each must end with status 0, the save
# example writes its file, and the saved file re-applies with `sh` as the
# documentation says for a build folder.
# Arguments: the pigmento binary, the manual page source.
set -u
pigmento=$(realpath "$1") manual=$(realpath "$2")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1

examples=$(
  "$pigmento" --help | sed -n 's/.*example: \(pigmento .*\)$/\1/p'
  sed -n '/^\.SH EXAMPLES/,/^\.fi/p' "$manual" | grep '^pigmento ' |
    sed -e "s/\\\\(aq/'/g" -e 's/\\-/-/g'
)
# The chart (no parameters) needs a terminal; the rest runs here.
examples=$(grep -Ev '^pigmento +(#|$)' <<<"$examples")
if [[ -z $examples ]]; then
  echo "FAIL: no examples found"
  exit 1
fi

# One interactive bash, as at a prompt; `pigmento` is the binary under test.
script="pigmento() { \"$pigmento\" \"\$@\"; }"$'\n'
script+="export XDG_STATE_HOME=$folder/state"$'\n'
while IFS= read -r line; do
  script+="$line"$'\n'"echo \"status=\$? of: ${line//[\"\$\\\`!]/_}\""$'\n'
done <<<"$examples"
script+="PATH=\"$(dirname "$pigmento"):\$PATH\" sh TINTS.BAT; echo \"status=\$? of: sh TINTS.BAT\""$'\n'
said=$(printf '%s' "$script" | HISTFILE=/dev/null PS1= bash --norc --noprofile -i 2>&1)

failures=0
if grep -q "event not found" <<<"$said"; then
  echo "FAIL: bash took an example's ! for its history:"
  grep "event not found" <<<"$said"
  failures=$((failures + 1))
fi
while IFS= read -r status; do
  echo "$status"
  [[ $status == status=0\ * ]] || failures=$((failures + 1))
done < <(grep -E '^status=[0-9]+ of:' <<<"$said")
[[ $(grep -cE '^status=[0-9]+ of:' <<<"$said") -ge $(($(wc -l <<<"$examples") + 1)) ]] || {
  echo "FAIL: not every example ran:"
  echo "$said"
  failures=$((failures + 1))
}
grep -q "^Pigmento R05 P" TINTS.BAT 2>/dev/null || {
  echo "FAIL: the save example did not write TINTS.BAT with border 5 (ls: $(ls))"
  failures=$((failures + 1))
}
((failures == 0)) || exit 1
echo "every example of --help and the manual page runs as typed"
