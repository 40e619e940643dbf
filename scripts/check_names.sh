#!/usr/bin/env bash
# Checks the naming rule of CONTRIBUTING.md for functions and methods with
# clang-tidy (.clang-tidy); prints what breaks it and is not in
# scripts/names_ignored.txt (one Class::method a line, with the reason it keeps its
# name), and fails if anything is left.
#
# check_names.sh: the program's sources and every header they include (what the
# test command runs; a few minutes). check_names.sh --whole-tree: every C++ source
# in git, the tests' and benchmarks' too (several times longer, as each test
# program parses Qt or GoogleTest on its own); it also fails when an entry of the
# ignore list names nothing.
#
# Uses a build folder of its own without precompiled headers, which clang cannot
# read from GCC, in unity batches, so that the Qt headers are parsed once for
# several sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-names"

folders=(app cipher core io log seal ui)
filter_options=()
case "${1:-}" in
  --whole-tree)
    folders=()
    filter_options=(--whole-tree)
    ;;
  "") ;;
  *)
    echo "usage: $0 [--whole-tree]" >&2
    exit 2
    ;;
esac

"$root/scripts/setup.sh" clang-tidy
cmake --preset default -B "$build" -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
if [ ${#folders[@]} -eq 0 ]; then
  # The window's tests include their meta-object code (NAME.moc); it is made by
  # running Qt's generator alone for each test program, without the build of the
  # libraries the programs link, which the build's own generator steps wait for.
  # The libraries' meta-object code is compiled from files outside git: not checked.
  find "$build/tests" -name AutogenInfo.json -print0 |
    xargs -0 -P "$(nproc)" -I{} cmake -E cmake_autogen {} Release
fi

units_list=$(python3 "$root/scripts/names_units.py" "$build" "$root" "${folders[@]}")
mapfile -t units <<<"$units_list"
status=0
# The AES tables are computed at compile time in more steps than clang allows by
# default; GCC, which builds the program, has no such limit.
run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-fconstexpr-steps=50000000 \
  -header-filter="^$root/(app|bench|cipher|core|io|log|seal|tests|ui)/" \
  "${units[@]}" >"$build/tidy.txt" 2>&1 || status=$?
sed -i 's/\x1b\[[0-9;]*m//g' "$build/tidy.txt"
# Naming findings are errors too (.clang-tidy makes warnings errors); any other
# error is a file that clang could not read, whose names went unchecked.
if grep -E 'error:|Error while processing' "$build/tidy.txt" | grep -v 'readability-identifier-naming' >&2; then
  echo "names: clang-tidy could not read the files above (exit status $status)" >&2
  exit 1
fi
if ! python3 "$root/scripts/names_filter.py" "$root/scripts/names_ignored.txt" "${filter_options[@]}" \
  <"$build/tidy.txt"; then
  echo "names: rename what is listed above to PascalCase, or (if a library or QtTest calls it" \
    "by that name) add it to scripts/names_ignored.txt with the reason" >&2
  exit 1
fi
echo "names: all functions and methods follow the rule"
