#!/usr/bin/env bash
# Sources the bash completion of larkvault-cli and checks what it offers for a
# command line typed so far: commands, options, option values, rule names (read
# from the program, in the data folder named on the line) and paths.
# usage: completion_test.sh COMPLETION_FILE LARKVAULT_CLI
set -uo pipefail
completion=$1
program=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data" "$scratch/files/sub folder"
touch "$scratch/files/notes.txt" "$scratch/files/photo.jpg"
# Rule names with a space and with a shared beginning, from a data folder of the test's own.
printf '[My papers]\nEncryptMethod=0\n\n[My music]\nEncryptMethod=1\n\n[Other]\nEncryptMethod=0\n' \
    >"$scratch/data/Rule.ini"

# shellcheck source=/dev/null
source "$completion"

failures=0
# Completes the words of a command line, the last being the one under the cursor,
# and compares the offers (sorted, one a line) with the expected ones.
check() {
    local name=$1 expected=$2
    shift 2
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    _larkvault_cli
    local actual
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    expected=$(printf '%s\n' "$expected" | LC_ALL=C sort)
    if [[ "$actual" != "$expected" ]]; then
        printf 'FAIL %s\n  expected: %s\n  offered:  %s\n' "$name" \
            "${expected//$'\n'/ | }" "${actual//$'\n'/ | }"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$name"
    fi
}

d=$scratch/data
f=$scratch/files
#     name                              expected offers (one a line)            words typed
check "command by its beginning"         $'decrypt'                              de
check "every command"                    $'decrypt\nencrypt\nmd5\npassword\nrules' ''
check "global option"                    $'--data-dir'                           --da
check "command after the data folder"    $'rules'                                --data-dir "$d" ru
check "option of encrypt"                $'--password-file\n--password-stdin'    encrypt --pass
check "option of decrypt"                $'--dry-run'                            decrypt --dr
check "option of rules"                  $'--help'                               rules --
check "fixed values of an option"        $'128\n192\n256'                        encrypt --key-bits ''
check "value by its beginning"           $'pkcs7'                                encrypt --padding p
check "files at once"                    $'0\n1\n2\n3\n4\n5\n6\n7\n8'           decrypt --jobs ''
check "rule name, quoted for the shell"  $'My\\ music\nMy\\ papers'              --data-dir "$d" encrypt -r My
check "rule name after an open quote"    $'My\\ papers'                          --data-dir "$d" encrypt --rule '"My p'
check "rule name of the rules command"   $'Other'                                --data-dir "$d" rules O
check "no rule that does not begin so"   ''                                      --data-dir "$d" rules X
check "path to encrypt"                  "$f/notes.txt"                          encrypt "$f/no"
check "folder for the output only"       "$f/sub folder"                         encrypt -o "$f/"
check "file to checksum"                 "$f/photo.jpg"                          md5 "$f/ph"

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
