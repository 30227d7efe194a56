# bash completion for kestreldir

_kestreldir() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local areas="04 08 018 019 020 0210 0211 022 023 0240 0241 025 026 027 0280 0281 029 030 031
    0320 0321 033 034 0350 0351 036 037 038 039 050 0510 0511 052 053 054 055 056 057 058 059
    060 061 062 063 064 0650 0651 066 067 068 070 071 072 073 074 075 076 077 0780 0781 079"
  local global="--data --json --help -h --version"

  case $prev in
    --area)
      [[ ${COMP_WORDS[*]} == *" search "* ]] && COMPREPLY=($(compgen -W "$areas all" -- "$cur")) ||
        COMPREPLY=($(compgen -W "$areas" -- "$cur"))
      return
      ;;
    --row) COMPREPLY=($(compgen -W "$(seq 0 62)" -- "$cur")); return ;;
    --data | --device) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --format)
      [[ ${COMP_WORDS[*]} == *" build "* ]] && COMPREPLY=($(compgen -W "tsv csv" -- "$cur")) ||
        [[ ${COMP_WORDS[*]} == *" dump "* ]] && COMPREPLY=($(compgen -W "tsv json" -- "$cur")) ||
        COMPREPLY=($(compgen -W "vcard csv tsv json" -- "$cur"))
      return
      ;;
    --plan) COMPREPLY=($(compgen -W "today parts" -- "$cur")); return ;;
    --page-size | --time-budget | --resume | --scale | --since | --before) COMPREPLY=(); return ;;
  esac

  # The command and its subcommand: the first words that are neither options nor values.
  local i word command="" sub=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --data | --area | --row | --page-size | --time-budget | --resume | --scale | --format | --plan | --device | --since | --before) ((i++)) ;;
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=$word
        elif [[ ($command == private || $command == calls) && -z $sub ]]; then
          sub=$word
        fi
        ;;
    esac
  done

  local options
  case $command in
    "") COMPREPLY=($(compgen -W "lookup search areas private build dump sample calls --plan $global" -- "$cur")); return ;;
    lookup) options="--plan" ;;
    search) options="--area --row --name --address --fold --page-size --time-budget --resume --all --plan" ;;
    private)
      if [[ -z $sub ]]; then
        COMPREPLY=($(compgen -W "list add delete import export" -- "$cur"))
        return
      fi
      case $sub in
        list) options="--plan" ;;
        import)
          options="--format --plan --replace --dry-run"
          if [[ $cur != -* ]]; then
            COMPREPLY=($(compgen -f -- "$cur"))
            return
          fi
          ;;
        export) options="--format --plan" ;;
        *) options="--area --plan" ;;
      esac
      ;;
    calls)
      if [[ -z $sub && $cur != -* ]]; then
        COMPREPLY=($(compgen -W "clear" -- "$cur"))
        return
      fi
      [[ $sub == clear ]] && options="--device --before" || options="--device --json --csv --since"
      ;;
    build)
      options="--area --merge --dry-run --format --allow-empty"
      if [[ $cur != -* ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        return
      fi
      ;;
    dump) options="--area --format" ;;
    sample) options="--scale --force" ;;
    *) options="" ;;
  esac
  COMPREPLY=($(compgen -W "$options $global" -- "$cur"))
}

complete -F _kestreldir kestreldir
