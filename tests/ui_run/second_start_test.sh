#!/bin/sh
# Two starts of the real window program on one display, as a file manager's
# "Encrypt with" on one selection after another makes them: the second hands its
# paths and command to the open window and ends, so one list holds both.
#   second_start_test.sh path/to/larkvault   (run under with_xvfb.sh)
set -u
program=$1
work=$(mktemp -d)
first=""
cleanup() {
  if [ -n "$first" ]; then
    kill "$first" 2>/dev/null
    wait "$first" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
mkdir "$work/data" "$work/files"
echo one >"$work/files/a.txt"
echo two >"$work/files/b.txt"
export XDG_RUNTIME_DIR="$work/run" LARKVAULT_DATA_DIR="$work/data"

# fail MESSAGE: says what went wrong, with the log so far.
fail() {
  echo "second_start_test: $1" >&2
  cat "$work"/data/logs/* >&2 2>/dev/null
  exit 1
}

# logged TEXT: waits up to 20 s for TEXT in the log.
logged() {
  tries=0
  while ! grep -qF "$1" "$work"/data/logs/* 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && return 1
    sleep 0.1
  done
}

"$program" "$work/files/a.txt" &
first=$!
tries=0
while ! ls "$work"/run/larkvault-*.socket >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ "$tries" -gt 200 ] && fail "the first window made no socket in the runtime folder"
  kill -0 "$first" 2>/dev/null || fail "the first window ended"
  sleep 0.1
done

timeout 20 "$program" --encrypt "$work/files/b.txt"
status=$?
# A second window would still be open when the timeout ends it (status 124).
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
logged "list total 2" || fail "the first window's list did not take the second start's path"
logged "Start: Encrypt chosen" || fail "the first window did not take the command"
kill -0 "$first" 2>/dev/null || fail "the first window ended"
exit 0
