#!/bin/sh
# Two starts of the real window program on one display, as a file manager's
# "Encrypt with" on one selection after another makes them: the second hands its
# paths and command to the open window and ends, so one list holds both. A path
# given relative to the second start's folder names the file there, not one in the
# first window's folder; a second start whose folder is gone says so and fails.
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
mkdir "$work/data" "$work/files" "$work/first" "$work/gone"
echo one >"$work/files/a.txt"
echo two >"$work/files/b.txt"
echo three >"$work/files/c.txt"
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

# The first window works in a folder of its own, which holds no c.txt.
(cd "$work/first" && exec "$program" "$work/files/a.txt") &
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

(cd "$work/files" && exec timeout 20 "$program" c.txt)
status=$?
[ "$status" -eq 0 ] || fail "the start with a relative path ended with status $status"
logged "list total 3" || fail "the first window did not list c.txt of the second start's folder"

errors="$work/gone-errors"
(cd "$work/gone" && rmdir "$work/gone" && exec timeout 20 "$program" d.txt) 2>"$errors"
status=$?
[ "$status" -ne 0 ] || fail "a start from a removed folder ended with status 0"
grep -q "working folder" "$errors" || fail "a start from a removed folder did not say why: $(cat "$errors")"
kill -0 "$first" 2>/dev/null || fail "the first window ended"
exit 0
