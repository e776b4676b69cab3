# bash completion for tanglenote and tangleword: their options, file names,
# and printer queues after --printer. Installed once under each program's name.

_tangle_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

_tangle_queues() {
  mapfile -t COMPREPLY < <(compgen -W "$(lpstat -e 2>/dev/null)" -- "$1")
}

_tangle() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]:-} option=
  COMPREPLY=()
  # Readline splits "--key-file=x" at the '=': the option is then one or two words back.
  if [[ $cur == = ]]; then
    option=$prev cur=
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    option=${COMP_WORDS[COMP_CWORD-2]}
  else
    option=$prev
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
      if [[ ${COMP_WORDS[i]} == -- ]]; then
        _tangle_files "$cur"  # after "--" every word is a file name
        return
      fi
    done
  fi

  local own
  case ${COMP_WORDS[0]##*/} in
    tanglenote) own="--encode --decode --key-file= --find-key --candidates=" ;;
    tangleword) own="--seed= --answer-key= --sheet --width= --give= --check --play --no-clock --new --puzzle --solve" ;;
  esac
  case $option in
    -k | --key-file | -a | --answer-key) _tangle_files "$cur"; return ;;
    -P | --printer) _tangle_queues "$cur"; return ;;
    -s | --seed | --candidates | -w | --width | --give) return ;;  # a whole number
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$own --print --printer= --unix-text --help --version" -- "$cur")
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi
  _tangle_files "$cur"
}

complete -F _tangle tanglenote tangleword
