#!/usr/bin/env bash
# Add Files of a tree of 100,000 small files in the main window (offscreen): the
# time until the rows are shown and the peak memory. Targets: 3 s and 300 MiB.
#
#   bench/add_files_bench.sh [path/to/add_files_bench]   (default: build/bin/add_files_bench)
#
# FILES sets the number of files (default 100000), spread over folders of 1,000.
set -euo pipefail

program=$(realpath "${1:-build/bin/add_files_bench}")
files=${FILES:-100000}
if [ ! -x "$program" ]; then
  echo "error: no program at $program" >&2
  echo "hint: cmake --build build --target add_files_bench" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/larkvault-addfiles.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "creating $files files under $work ..." >&2
python3 - "$work/tree" "$files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
exts = [".txt", ".jpg", ".pdf", ".docx", ".zip", ".png", ".c", ""]
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%06d%s" % (i, exts[i % len(exts)])), "wb") as f:
        f.write(b"x" * (i % 97))
PY
sync
echo "add files, warm cache:" >&2
QT_QPA_PLATFORM=offscreen "$program" "$work/tree"
