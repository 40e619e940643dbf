#!/usr/bin/env bash
# Checks the naming rule of CONTRIBUTING.md for functions and methods with
# clang-tidy (.clang-tidy) over every source file of ours; prints what breaks it
# and fails if anything does. Uses a build folder of its own without precompiled
# headers, which clang cannot read from GCC.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-names"

"$root/scripts/setup.sh" clang-tidy
cmake --preset default -B "$build" -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
# Generated sources (Qt's meta-object code) must exist for the files that include them.
mapfile -t generated < <(ninja -C "$build" -t targets all | grep -oE '^[A-Za-z0-9_]+_autogen:' | tr -d :)
ninja -C "$build" "${generated[@]}" >/dev/null

mapfile -t sources < <(cd "$root" && git ls-files '*.cpp')
# clang-tidy fails both for a name that breaks the rule and for a file it cannot
# read (a compile error); the first are listed, the second shown whole.
status=0
# The AES tables are computed at compile time in more steps than clang allows by
# default; GCC, which builds the program, has no such limit.
run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-fconstexpr-steps=50000000 \
  -header-filter="^$root/(app|bench|cipher|core|io|log|seal|tests|ui)/" \
  "${sources[@]/#/$root/}" >"$build/tidy.txt" 2>&1 || status=$?
sed -i 's/\x1b\[[0-9;]*m//g' "$build/tidy.txt"
grep -E 'readability-identifier-naming' "$build/tidy.txt" | sort -u >"$build/names.txt" || true
if [ -s "$build/names.txt" ]; then
  cat "$build/names.txt"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  grep -E 'error:|Error' "$build/tidy.txt" >&2 || cat "$build/tidy.txt" >&2
  echo "names: clang-tidy failed (exit status $status); see above" >&2
  exit "$status"
fi
echo "names: all functions and methods follow the rule"
