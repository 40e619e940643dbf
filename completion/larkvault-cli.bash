# Bash completion for larkvault-cli: its commands, each command's options and
# their fixed values, rule names from "larkvault-cli rules" (of the data folder
# named on the line, if any), and paths.

# Completes the words in $2 (one a line) that begin with the current word $1,
# quoted for the shell, since rule names hold spaces. An opening quote or a
# backslash typed in the current word is not part of the name.
_larkvault_cli_reply_lines() {
    local current=${1#[\"\']} line
    current=${current//\\/}
    local -a lines
    mapfile -t lines <<<"$2"
    for line in "${lines[@]}"; do
        [[ -n $line && $line == "$current"* ]] && COMPREPLY+=("$(printf '%q' "$line")")
    done
}

_larkvault_cli_reply_paths() {
    local kind=$1 current=$2
    compopt -o filenames 2>/dev/null
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen "$kind" -- "$current")
}

_larkvault_cli() {
    COMPREPLY=()
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]}

    # The command, and the data folder that its rules come from.
    local command="" i
    local -a dataDir=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --data-dir)
            dataDir=(--data-dir "${COMP_WORDS[i + 1]}")
            ((i++))
            ;;
        -*) ;;
        *)
            command=${COMP_WORDS[i]}
            break
            ;;
        esac
    done
    # A leading ~/ as the shell will expand it; nothing on the line is evaluated.
    if [[ ${dataDir[1]-} == "~/"* ]]; then
        dataDir[1]=$HOME/${dataDir[1]#"~/"}
    fi

    case $previous in
    --data-dir | -o | --output)
        _larkvault_cli_reply_paths -d "$current"
        return
        ;;
    -p | --password-file | --report)
        _larkvault_cli_reply_paths -f "$current"
        return
        ;;
    -r | --rule)
        _larkvault_cli_reply_lines "$current" "$("$program" "${dataDir[@]}" rules 2>/dev/null)"
        return
        ;;
    --method) _larkvault_cli_reply_lines "$current" $'whole\nfast'; return ;;
    --key-bits) _larkvault_cli_reply_lines "$current" $'128\n192\n256'; return ;;
    --mode) _larkvault_cli_reply_lines "$current" $'ecb\ncbc'; return ;;
    --key-encoding) _larkvault_cli_reply_lines "$current" $'ascii\nutf8'; return ;;
    --padding) _larkvault_cli_reply_lines "$current" $'zero\npkcs7'; return ;;
    --jobs) _larkvault_cli_reply_lines "$current" $'0\n1\n2\n3\n4\n5\n6\n7\n8'; return ;;
    esac

    case $command in
    "")
        if [[ $current == -* ]]; then
            _larkvault_cli_reply_lines "$current" $'--data-dir\n--version\n--help'
        else
            _larkvault_cli_reply_lines "$current" $'encrypt\ndecrypt\nrules\npassword\nmd5'
        fi
        ;;
    encrypt | decrypt)
        if [[ $current == -* ]]; then
            _larkvault_cli_reply_lines "$current" $'--rule\n--method\n--output\n--beside
--password-file\n--password-stdin\n--key-bits\n--mode\n--key-encoding\n--padding
--jobs\n--json\n--report\n--dry-run\n--quiet\n--help'
        else
            _larkvault_cli_reply_paths -f "$current"
        fi
        ;;
    rules)
        if [[ $current == -* ]]; then
            _larkvault_cli_reply_lines "$current" '--help'
        else
            _larkvault_cli_reply_lines "$current" "$("$program" "${dataDir[@]}" rules 2>/dev/null)"
        fi
        ;;
    password) _larkvault_cli_reply_lines "$current" '--help' ;;
    md5)
        if [[ $current == -* ]]; then
            _larkvault_cli_reply_lines "$current" '--help'
        else
            _larkvault_cli_reply_paths -f "$current"
        fi
        ;;
    esac
}

complete -F _larkvault_cli larkvault-cli
