#!/usr/bin/env bash
# Starts the installed window in Chinese with a fresh data folder on the display
# of the environment and waits for its log to say that it read the installed
# Chinese language file and listed the rules of the installed rule file; checks
# that it runs on the display system named (Qt's platform library for it is
# loaded); then ends it.
# usage: window_finds_its_files.sh X11|Wayland RULE_COUNT   (HOME: a fresh one)
set -uo pipefail
platform=$1
rule_count=$2
case $platform in
  X11) platform_library=libQt6XcbQpa.so ;;
  Wayland) platform_library=libQt6WaylandClient.so ;;
  *) echo "window_finds_its_files: unknown display system $platform" >&2; exit 2 ;;
esac
data=$HOME/.local/share/larkvault
rm -rf "$data"

LARKVAULT_LANG=CHS /usr/bin/larkvault >"$HOME/window.out" 2>&1 &
window=$!
trap 'kill "$window" 2>/dev/null; wait "$window" 2>/dev/null' EXIT

# fail MESSAGE: says what went wrong, with what the window wrote so far.
fail() {
  echo "package test: FAIL: on $platform $1; the window's log so far:" >&2
  cat "$data"/logs/* "$HOME/window.out" >&2 2>/dev/null
  exit 1
}

# logged_line TEXT: waits up to 20 s for a line of the window's log that holds
# TEXT, and prints the first (without the carriage return that ends log lines).
logged_line() {
  local tries=0 line
  until line=$(grep -ahF -m1 -- "$1" "$data"/logs/* 2>/dev/null); do
    tries=$((tries + 1))
    if ((tries > 200)) || ! kill -0 "$window" 2>/dev/null; then
      return 1
    fi
    sleep 0.1
  done
  printf '%s\n' "${line%$'\r'}"
}

language=$(logged_line "Language: CHS applied, file=") || fail "the window did not apply a language"
[[ $language == *"file=/usr/share/larkvault/lang/CHS.txt" ]] ||
  fail "the window did not read the installed Chinese language file"
ready=$(logged_line "Main form ready, ruleCount=") || fail "the window did not get ready"
[[ $ready == *"ruleCount=$rule_count "* ]] ||
  fail "the window did not list the $rule_count rules of the installed rule file"
grep -qF "$platform_library" "/proc/$window/maps" ||
  fail "the window runs without $platform_library, so not on $platform"
echo "package test: on $platform the window read /usr/share/larkvault/lang/CHS.txt and listed $rule_count rules"
