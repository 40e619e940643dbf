#!/usr/bin/env bash
# Builds the Debian package from a release build, checks it with lintian,
# installs it with apt as a user would, runs the installed programs from an
# unrelated folder with a fresh home (the command line; the window under X and
# natively on Wayland, in Chinese), validates the installed desktop entry,
# metainfo and manual pages, then removes the package and checks that nothing of
# it is left under /usr. Needs root, as installing a package does.
# usage: package_test.sh BUILD_DIR
set -euo pipefail

if [[ $(id -u) -ne 0 ]]; then
  echo "package test: SKIPPED: it installs and removes the larkvault package with apt, which needs root (CI runs it as root)"
  exit 0
fi

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "$1" && pwd)
with_xvfb=$source_dir/tests/ui_run/with_xvfb.sh
window_test=$source_dir/tests/package/window_finds_its_files.sh

fail() {
  echo "package test: FAIL: $*" >&2
  exit 1
}
step() {
  echo "package test: $*"
}

if dpkg-query -W -f='${Status}' larkvault 2>/dev/null | grep -q 'install ok installed'; then
  fail "larkvault is installed already; remove it first (apt-get remove larkvault), the test would remove it"
fi

# Readable by apt's unprivileged download user, which opens the package file.
scratch=$(mktemp -d)
chmod 755 "$scratch"
installed=false
weston_pid=""
lintian_pid=""
cleanup() {
  if [[ -n $lintian_pid ]]; then
    kill "$lintian_pid" 2>/dev/null || true
    wait "$lintian_pid" 2>/dev/null || true
  fi
  if [[ -n $weston_pid ]]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  if $installed; then
    echo "package test: removing the package after a failure" >&2
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q larkvault >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

step "building the package"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
packages=("$scratch"/package/larkvault_*_amd64.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "cpack made no single larkvault_*_amd64.deb: ${packages[*]}"
package=${packages[0]}
version=$(dpkg-deb -f "$package" Version)
[[ $(basename "$package") == "larkvault_${version}_amd64.deb" ]] ||
  fail "the package file $(basename "$package") does not carry its version $version"

# Lintian reads only the package file: it runs beside the rest of the test, and
# is waited for at the end. Errors fail; warnings are shown for whoever reads the
# log. (Lintian says that running as root is not recommended: the test must.)
lintian --fail-on error "$package" >"$scratch/lintian.log" 2>&1 &
lintian_pid=$!

# What the package puts in place, and which of its folders exist before it does.
dpkg-deb -c "$package" | awk '{print $NF}' | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' >"$scratch/contents"
while read -r path; do
  if [[ -d $path ]]; then
    echo "$path"
  elif [[ -e $path ]]; then
    fail "$path exists before the package is installed"
  fi
done <"$scratch/contents" >"$scratch/folders_before"

step "installing with apt"
installed=true
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get could not install $(basename "$package")"; }

# A fresh user: an empty home, no data folder, started from a folder of its own.
export HOME=$scratch/home
unset LARKVAULT_DATA_DIR XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR WAYLAND_DISPLAY DISPLAY
mkdir -p "$HOME" "$scratch/elsewhere"
cd "$scratch/elsewhere"

step "the installed larkvault-cli"
[[ $(command -v larkvault-cli) == /usr/bin/larkvault-cli ]] || fail "larkvault-cli is not found as /usr/bin/larkvault-cli"
cli_version=$(/usr/bin/larkvault-cli --version) || fail "larkvault-cli --version failed"
[[ $cli_version == *"$version"* ]] || fail "larkvault-cli --version says '$cli_version', the package is $version"

expected_rules=$(sed -n 's/^\[\(.*\)\][[:space:]]*$/\1/p' "$source_dir/data/Rule.ini")
rules=$(/usr/bin/larkvault-cli rules) || fail "larkvault-cli rules failed"
[[ $rules == "$expected_rules" ]] ||
  fail "larkvault-cli rules does not list the rules of data/Rule.ini:"$'\n'"$rules"

mkdir -p plain
head -c 100000 /dev/urandom >plain/photo.jpg
printf 'a note\n' >plain/notes.txt
# As long as a 128-bit key takes, so the program has nothing to warn about.
printf 'horse staple 16b' >password
/usr/bin/larkvault-cli encrypt -r "Everything whole" --password-file password -o vault plain >/dev/null ||
  fail "larkvault-cli encrypt failed"
/usr/bin/larkvault-cli decrypt -r "Everything whole" --password-file password -o restored vault >/dev/null ||
  fail "larkvault-cli decrypt failed"
for name in photo.jpg notes.txt; do
  original=plain/$name
  restored=$(find restored -type f -name "$name")
  [[ -n $restored ]] || fail "the round trip gave no $name back"
  cmp "$original" "$restored" || fail "$name decrypted differs from the original"
done
if cmp -s plain/photo.jpg "$(find vault -type f -name 'photo*')"; then
  fail "the encrypted photo.jpg is the same as the plain one"
fi

# The window, started in Chinese with a fresh data folder, must read the
# installed Chinese language file and list the rules of the installed rule file.
rule_count=$(grep -c . <<<"$expected_rules")
step "the installed window under Xvfb"
mkdir -m 700 "$scratch/run-x"
XDG_RUNTIME_DIR=$scratch/run-x "$with_xvfb" "$window_test" X11 "$rule_count" ||
  fail "the installed window did not start under Xvfb as it should"

step "the installed window on Wayland (weston, headless)"
export XDG_RUNTIME_DIR=$scratch/run-wayland
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=larkvault-test --idle-time=0 >"$scratch/weston.log" 2>&1 &
weston_pid=$!
tries=0
until [[ -S $XDG_RUNTIME_DIR/larkvault-test ]]; do
  tries=$((tries + 1))
  if ((tries > 100)) || ! kill -0 "$weston_pid" 2>/dev/null; then
    cat "$scratch/weston.log" >&2
    fail "weston did not start"
  fi
  sleep 0.1
done
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=larkvault-test "$window_test" Wayland "$rule_count" ||
  fail "the installed window did not start natively on Wayland as it should"
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=""
unset XDG_RUNTIME_DIR

step "validating the installed desktop entry, metainfo and manual pages"
desktop-file-validate /usr/share/applications/larkvault.desktop || fail "desktop-file-validate rejects the desktop entry"
# The installed entry is the default opener of no folder and no file of unknown type.
for type in inode/directory application/octet-stream; do
  opener=$(HOME=$scratch XDG_CONFIG_HOME=$scratch/config xdg-mime query default "$type")
  [[ $opener != *larkvault* ]] || fail "xdg-mime names $opener the default opener of $type"
done
appstreamcli validate --no-net /usr/share/metainfo/larkvault.metainfo.xml >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }
for page in larkvault larkvault-cli; do
  [[ $(man -w "$page") == /usr/share/man/man1/$page.1.gz ]] || fail "man finds no installed page for $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns on $page(1): $warnings"
done

step "checking the installed manual and the address Help opens"
manual=/usr/share/larkvault/manual/index.html
for page in "$manual" /usr/share/larkvault/manual/index.zh_CN.html; do
  [[ -s $page ]] || fail "the manual page $page is not installed"
done
named=$(/usr/bin/larkvault --help | tail -n 1)
[[ $named == "The manual: $manual" ]] || fail "larkvault --help names '$named', not the installed manual $manual"
zcat /usr/share/man/man1/larkvault.1.gz | grep -qF -- "$manual" || fail "larkvault(1) does not name the installed manual $manual"

step "removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q larkvault >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get could not remove larkvault"; }
installed=false
left=()
while read -r path; do
  if [[ -e $path ]] && ! grep -qxF -- "$path" "$scratch/folders_before"; then
    left+=("$path")
  fi
done <"$scratch/contents"
((${#left[@]} == 0)) || fail "the removed package left behind: ${left[*]}"
step "lintian"
lintian_status=0
wait "$lintian_pid" || lintian_status=$?
lintian_pid=""
cat "$scratch/lintian.log"
((lintian_status == 0)) || fail "lintian reports errors on $(basename "$package")"
step "ok: $(basename "$package") builds, passes lintian, installs, works, validates and removes cleanly"
