# bash completion for pigmento, and for Pigmento (the name saved settings
# files run). Host options first (--headless brings its own), then the
# program's parameters: colour pairs, '!0' '!1', TT, the BIOS palette as a
# start for P, and '$FILE' with the files of the current directory.

_pigmento_host_options="-h --help --version --machine --reapply --export --vga-colours --grow --headless --"
_pigmento_export_formats="kitty alacritty foot wezterm xresources windows-terminal iterm2 gnome-terminal linux-vt css pigmento"
_pigmento_headless_options="--machine --input --keys --report --screenshot --max-ms --"

_pigmento() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i word headless="" in_parameters=""
  COMPREPLY=()

  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --) in_parameters=1; break ;;
      --headless) headless=1 ;;
      --machine | --input | --keys | --report | --screenshot | --max-ms | --export) ((i++)) ;;
      -h | --*) ;;
      *) in_parameters=1; break ;;
    esac
  done

  if [[ -z $in_parameters ]]; then
    # --machine=FILE comes as three words: bash breaks words at "=".
    [[ $prev == "=" && $COMP_CWORD -ge 2 ]] && prev=${COMP_WORDS[COMP_CWORD - 2]}
    [[ $cur == "=" ]] && { prev=${COMP_WORDS[COMP_CWORD - 1]}; cur=""; }
    case $prev in
      --machine | --input | --report | --screenshot)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return ;;
      --export)
        mapfile -t COMPREPLY < <(compgen -W "$_pigmento_export_formats help" -- "$cur")
        return ;;
      --keys | --max-ms) return ;;
    esac
    if [[ $cur == -* ]]; then
      local options=$_pigmento_host_options
      [[ -n $headless ]] && options=$_pigmento_headless_options
      mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
      return
    fi
  fi

  local rest prefix suffix
  case $cur in
    "")
      # The forms, as starts: a background letter, blink, reset, border,
      # palette, save.
      compopt -o nospace 2>/dev/null
      COMPREPLY=(A B C D E F G H "'!0' " "'!1' " "TT " R P "'\$")
      ;;
    [A-Ha-h])
      local f
      for f in A B C D E F G H I J K L M N O P; do
        [[ $cur == [a-h] ]] && f=${f,}
        COMPREPLY+=("$cur$f")
      done
      ;;
    [A-Ha-h][A-P]) COMPREPLY=("$cur" "${cur}B") ;;  # B: blinking
    [A-Ha-h][a-p]) COMPREPLY=("$cur" "${cur}b") ;;
    [Tt]) COMPREPLY=("$cur$cur") ;;
    [Pp]) COMPREPLY=("${cur}0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63") ;;
    "!"* | "\\!"* | "'!"*) COMPREPLY=("'!0'" "'!1'") ;;
    "\$"* | "\\\$"* | "'\$"*)
      # '$FILE' quoted as it was begun; the names of the current directory.
      case $cur in
        "'"*) prefix="'\$" suffix="'" rest=${cur:2} ;;
        "\\"*) prefix="\\\$" suffix="" rest=${cur:2} ;;
        *) prefix="\\\$" suffix="" rest=${cur:1} ;;
      esac
      local name
      while IFS= read -r name; do
        COMPREPLY+=("$prefix$name$suffix")
      done < <(compgen -f -- "$rest")
      ;;
  esac
}

complete -F _pigmento pigmento Pigmento
