#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed command-line
# program from an unrelated working folder: it must find the default rule file
# from its own location, and the prefix must hold exactly the expected files.
# usage: install_test.sh BUILD_DIR DEFAULT_RULE_FILE EXPECTED_FILE_LIST
set -euo pipefail

build_dir=$1
default_rules=$2
expected_list=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere" "$scratch/home"

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

fail() {
  echo "install test: $*" >&2
  exit 1
}

# No user data folder holds a rule file, so the installed default must be used.
export HOME=$scratch/home LARKVAULT_DATA_DIR=$scratch/data
unset XDG_DATA_HOME
cd "$elsewhere"

version=$("$prefix/bin/larkvault-cli" --version) || fail "larkvault-cli --version failed"
[[ $version == *[0-9].[0-9]* ]] || fail "larkvault-cli --version printed no version: $version"

expected_rules=$(sed -n 's/^\[\(.*\)\][[:space:]]*$/\1/p' "$default_rules")
[[ -n $expected_rules ]] || fail "no rule names found in $default_rules"
rules=$("$prefix/bin/larkvault-cli" rules) || fail "larkvault-cli rules failed"
[[ $rules == "$expected_rules" ]] ||
  fail "larkvault-cli rules did not list the installed rule file's rules:"$'\n'"$rules"

actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expected=$(grep -v '^#' "$expected_list" | LC_ALL=C sort)
if [[ $actual != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the installed files differ from $expected_list (< expected, > installed)"
fi
# KDE runs a service menu only when it may be executed.
servicemenu=$prefix/share/kio/servicemenus/larkvault.desktop
[[ -x $servicemenu ]] || fail "$servicemenu is not executable"
# Each bitmap icon is as large as the folder of its size says (PNG header: width
# and height as 32-bit numbers at bytes 16 and 20).
shopt -s nullglob
for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
  size=${png%/apps/*}
  size=${size##*/}
  width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  height=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  [[ ${width}x$height == "$size" ]] || fail "$png is ${width}x$height, not $size"
done
echo "install test: $prefix holds the expected files and larkvault-cli finds its rule file"
