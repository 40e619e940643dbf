#!/bin/sh
# Runs a test program as the user nobody, for the cases where a permission must
# bite: root reads a file whatever its permissions, so those cases skip themselves
# under root. Status 77 (skipped) when not root, where the program's own run
# already meets the permission, and when nobody may not run the program.
#   run_as_nobody.sh PROGRAM [ARGUMENT...]
set -u
if [ "$(id -u)" != 0 ]; then
  echo "not root: the program's own run covers these cases"
  exit 77
fi
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp TMPDIR=/tmp "$@"
}
if ! as_nobody test -x "$1"; then
  echo "nobody may not run $1"
  exit 77
fi
exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp TMPDIR=/tmp "$@"
