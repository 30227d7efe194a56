# bash completion for kestrelcallerbox: the options its --help lists, and their values.

_kestrelcallerbox() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  # The program's own usage, so that every option it takes is offered.
  local help
  help=$("${COMP_WORDS[0]}" --help 2>/dev/null)

  case $prev in
    --device) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --script) COMPREPLY=($(compgen -f -- "$cur") $(compgen -W "-" -- "$cur")); return ;;
    --screen) COMPREPLY=($(compgen -W "240x320 320x240 240x240 480x640 640x480" -- "$cur")); return ;;
  esac
  # An option whose value is one of a few words, as the usage writes them: --view console|qt|none.
  local line words
  while IFS= read -r line; do
    if [[ $line =~ ^\ \ (-[-a-z]+)\ ([a-z]+(\|[a-z]+)+)\  && ${BASH_REMATCH[1]} == "$prev" ]]; then
      words=${BASH_REMATCH[2]//|/ }
      COMPREPLY=($(compgen -W "$words" -- "$cur"))
      return
    fi
  done <<< "$help"
  if [[ $prev == --* && $help =~ \ \ $prev\ [A-Z] ]]; then
    COMPREPLY=()
    return
  fi

  local options
  options=$(grep -oE '^  -[-a-z]+' <<< "$help")
  [[ -z $options ]] && options="--device --view --script --strict --screen --help -h --version"
  COMPREPLY=($(compgen -W "$options -h" -- "$cur"))
}

complete -F _kestrelcallerbox kestrelcallerbox
