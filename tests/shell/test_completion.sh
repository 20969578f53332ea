#!/bin/bash
# The bash completion of pigmento: what each half-typed word completes to,
# in a folder with two files. Argument: the completion script.
set -u
script=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch TINTS.BAT notes.txt
# shellcheck source=/dev/null
source "$script"

failures=0
# expect "WORDS..." "CANDIDATES..." (both space-separated; the last word is
# the one being completed, "''" for an empty one).
expect() {
  local words candidates got
  read -r -a words <<<"$1"
  [[ ${words[-1]} == "''" ]] && words[-1]=""
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _pigmento
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed 's/ $//' | sort | tr '\n' ' ' | sed 's/ $//')
  candidates=$(printf '%s\n' $2 | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$candidates" ]]; then
    echo "FAIL: '$1' completed to [$got], expected [$candidates]"
    failures=$((failures + 1))
  fi
}

# Host options, and the headless host's own after --headless.
expect "pigmento --m" "--machine"
expect "pigmento --r" "--reapply"
expect "pigmento --h" "--help --headless"
expect "pigmento --headless --s" "--screenshot"
expect "pigmento --headless --m" "--machine --max-ms"
expect "Pigmento --v" "--version"
# A file after the options that take one; nothing after those that take a value.
expect "pigmento --machine ''" "TINTS.BAT notes.txt"
expect "pigmento --headless --report n" "notes.txt"
expect "pigmento --headless --max-ms ''" ""
# After the first parameter (or --) no more host options.
expect "pigmento BO --m" ""
expect "pigmento -- --m" ""
# The program's parameters.
expect "pigmento ''" "A B C D E F G H '!0' '!1' TT R P '\$"
expect "pigmento b" "ba bb bc bd be bf bg bh bi bj bk bl bm bn bo bp"
expect "pigmento BO" "BO BOB"
expect "pigmento --machine m.json HI" "HI HIB"
expect "pigmento T" "TT"
expect "pigmento P" "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63"
expect "pigmento !" "'!0' '!1'"
expect "pigmento BO \$T" "\\\$TINTS.BAT"
expect "pigmento '\$" "'\$TINTS.BAT' '\$notes.txt'"
expect "pigmento \\\$n" "\\\$notes.txt"

complete -p pigmento >/dev/null && complete -p Pigmento >/dev/null || {
  echo "FAIL: pigmento and Pigmento are not both completed"
  failures=$((failures + 1))
}
if ((failures)); then exit 1; fi
echo "bash completion: every case completes as expected"
