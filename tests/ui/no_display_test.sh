#!/bin/sh
# Without a display the window program says so, shows the command line's usage
# instead, and ends with status 2: with no display named, with a display named
# that cannot be reached, and started by name from PATH in a folder that holds a
# program called larkvault-cli (which must not run). Help and version need no
# display: they print and end with status 0. A wrong option without a display is
# named as such, with status 2, and the display is not blamed.
#   no_display_test.sh path/to/larkvault
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# A display number that no server listens on.
display=97
while [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done

# A planted helper in the working folder, which leaves a mark when run.
mkdir "$work/here"
cat >"$work/here/larkvault-cli" <<EOS
#!/bin/sh
touch "$work/planted-ran"
EOS
chmod +x "$work/here/larkvault-cli"

# check NAME TEXT... -- COMMAND...: status 2 and every TEXT on standard error.
check() {
  name=$1
  shift
  texts=""
  while [ "$1" != "--" ]; do
    texts="$texts
$1"
    shift
  done
  shift
  (cd "$work/here" && "$@") >/dev/null 2>"$work/err"
  status=$?
  bad=0
  if [ "$status" -ne 2 ]; then
    echo "$name: expected exit status 2, got $status" >&2
    bad=1
  fi
  echo "$texts" | while IFS= read -r text; do
    if [ -n "$text" ] && ! grep -qF "$text" "$work/err"; then
      echo "$name: standard error lacks: $text" >&2
      touch "$work/lacking"
    fi
  done
  if [ -e "$work/lacking" ]; then
    rm -f "$work/lacking"
    bad=1
  fi
  if [ "$bad" -ne 0 ]; then
    cat "$work/err" >&2
    fail=1
  fi
}

usage="usage: larkvault-cli"
check "no display" "no display found" "neither DISPLAY nor WAYLAND_DISPLAY is set" "$usage" "encrypt|decrypt" -- \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
check "unreachable display" "no display found" "DISPLAY=:$display cannot be reached" "$usage" -- \
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$display" "$program"
check "unreachable Wayland display" "no display found" "WAYLAND_DISPLAY=none-here cannot be reached" "$usage" -- \
  env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=none-here XDG_RUNTIME_DIR="$work" "$program"
check "started by name from PATH" "no display found" "$usage" -- \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$(dirname "$program"):.:/usr/bin:/bin" \
  "$(basename "$program")"
if [ -e "$work/planted-ran" ]; then
  echo "the larkvault-cli of the working folder was run" >&2
  fail=1
fi

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --bogus >/dev/null 2>"$work/err"
status=$?
if [ "$status" -ne 2 ] || ! grep -qF "Unknown option 'bogus'" "$work/err" || grep -qF "no display found" "$work/err"; then
  echo "--bogus without a display: expected the option error and status 2, got $status" >&2
  cat "$work/err" >&2
  fail=1
fi

for option in --help --version; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" 2>"$work/err")
  status=$?
  case "$option:$out" in
    --help:"Usage: larkvault "*"--encrypt"*) ;;
    --version:"larkvault "[0-9]*) ;;
    *) status="$status, output: $out" ;;
  esac
  if [ "$status" != 0 ]; then
    echo "$option without a display: expected its text and status 0, got $status" >&2
    cat "$work/err" >&2
    fail=1
  fi
done
exit $fail
