#!/usr/bin/env bash
# Starts the installed window in Chinese with a fresh data folder on the display
# of the environment (X or Wayland) and waits for its log to say that it read
# the installed Chinese language file and listed the rules of the installed rule
# file; then ends it.
# usage: window_finds_its_files.sh PLATFORM_NAME RULE_COUNT   (HOME: a fresh one)
set -uo pipefail
platform=$1
rule_count=$2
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

# logged TEXT: waits up to 20 s for TEXT in the window's log.
logged() {
  local tries=0
  while ! grep -qF -- "$1" "$data"/logs/* 2>/dev/null; do
    tries=$((tries + 1))
    if ((tries > 200)) || ! kill -0 "$window" 2>/dev/null; then
      return 1
    fi
    sleep 0.1
  done
}

logged "Language: CHS applied, file=/usr/share/larkvault/lang/CHS.txt" ||
  fail "the window did not read the installed Chinese language file"
logged "Main form ready, ruleCount=$rule_count " ||
  fail "the window did not list the $rule_count rules of the installed rule file"
echo "package test: on $platform the window read /usr/share/larkvault/lang/CHS.txt and listed $rule_count rules"
