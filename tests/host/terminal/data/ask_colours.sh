# bash ask_colours.sh FILE QUESTIONS: asks the terminal QUESTIONS (printf
# form) followed by a device-attributes request, and writes what it answers,
# up to that request's answer, to FILE.
old=$(stty -g < /dev/tty)
stty raw -echo < /dev/tty
printf "$2\033[c" > /dev/tty
answers=
while IFS= read -r -s -n1 -t 20 ch < /dev/tty; do
  answers+="$ch"
  [[ $answers =~ $'\e'\[\?[0-9\;]*c$ ]] && break
done
stty "$old" < /dev/tty
printf '%s' "$answers" > "$1"
