#!/bin/sh
# Without a display the window program says so, shows the command line's usage
# instead, and ends with status 2.
#   no_display_test.sh path/to/larkvault
set -u
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" >/dev/null 2>"$err"
status=$?
fail=0
if [ "$status" -ne 2 ]; then
  echo "expected exit status 2, got $status" >&2
  fail=1
fi
for text in "no display found" "usage: larkvault-cli" "encrypt|decrypt"; do
  if ! grep -qF "$text" "$err"; then
    echo "standard error lacks: $text" >&2
    fail=1
  fi
done
if [ "$fail" -ne 0 ]; then
  cat "$err" >&2
fi
exit $fail
