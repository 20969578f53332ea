#!/bin/bash
# The bash completion of pigmento: what each half-typed word completes to,
# in a folder with two files; and every host option that --help lists is
# completed. Arguments: the completion script, the pigmento binary.
set -u
script=$(realpath "$1") pigmento=$(realpath "$2")
folder=$(mktemp -d)
socket=pigmento-completion-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$folder"' EXIT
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

# Host options: every one --help lists, and --headless; the headless host's
# own after --headless.
listed=$("$pigmento" --help | sed -n '/^Host options:/,/^$/p' | grep -E '^  -' |
  grep -oE -- '(^|[ ,])--?[a-z][a-z-]*|  --( |$)' | tr -d ' ,' | sort -u | tr '\n' ' ')
expect "pigmento -" "$listed --headless"
expect "pigmento --m" "--machine"
expect "pigmento --r" "--reapply"
# --export's formats: those `--export help` lists.
expect "pigmento --export ''" "$("$pigmento" --export help | awk 'NR > 1 { print $1 }' | tr '\n' ' ') help"
expect "pigmento --export w" "wezterm windows-terminal"
expect "pigmento --h" "--help --headless"
expect "pigmento --headless --s" "--screenshot"
expect "pigmento --headless --m" "--machine --max-ms"
expect "Pigmento --v" "--version --vga-colours"
expect "pigmento --vg" "--vga-colours"
# A file after the options that take one; nothing after those that take a value.
expect "pigmento --machine ''" "TINTS.BAT notes.txt"
# --machine=, --machine=T as bash breaks them (at "=").
expect "pigmento --machine =" "TINTS.BAT notes.txt"
expect "pigmento --machine = T" "TINTS.BAT"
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
expect "pigmento t" "tt"
expect "pigmento P" "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63"
expect "pigmento !" "'!0' '!1'"
expect "pigmento BO \$T" "\\\$TINTS.BAT"
expect "pigmento '\$" "'\$TINTS.BAT' '\$notes.txt'"
expect "pigmento \\\$n" "\\\$notes.txt"

# The same through readline, as typed at a prompt in a terminal (tmux):
# what the line becomes after Tab, with the quoting as begun.
if command -v tmux >/dev/null; then
  tmux -L "$socket" new-session -d -s c -x 120 -y 10 "bash --norc --noprofile"
  tmux -L "$socket" send-keys -t c "PS1='> '; source '$script'; cd '$folder'; clear" Enter
  # The last line of the pane once it reads `want`, or what it read at the bound.
  line_becomes() {
    local want=$1 line="" i
    for ((i = 0; i < 600; i++)); do  # 30 s: only a failure waits it out
      line=$(tmux -L "$socket" capture-pane -p -t c | grep -v '^$' | tail -1)
      [[ $line == "$want" ]] && break
      sleep 0.05
    done
    printf '%s' "$line"
  }
  line_becomes "> " >/dev/null
  while IFS='|' read -r typed want; do
    tmux -L "$socket" send-keys -t c C-u "$typed" Tab
    got=$(line_becomes "> $want")
    if [[ $got != "> $want" ]]; then
      echo "FAIL: typing [$typed] and Tab gave [$got], expected [> $want]"
      failures=$((failures + 1))
    fi
  done <<'CASES'
pigmento '$TI|pigmento '$TINTS.BAT'
pigmento \$TI|pigmento \$TINTS.BAT
pigmento --mach|pigmento --machine
pigmento --machine=TI|pigmento --machine=TINTS.BAT
pigmento t|pigmento tt
pigmento bo|pigmento bo
pigmento P|pigmento P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63
CASES
  tmux -L "$socket" kill-server
else
  echo "tmux is not installed: completion through readline not tried"
fi

complete -p pigmento >/dev/null && complete -p Pigmento >/dev/null || {
  echo "FAIL: pigmento and Pigmento are not both completed"
  failures=$((failures + 1))
}
if ((failures)); then exit 1; fi
echo "bash completion: every case completes as expected"
