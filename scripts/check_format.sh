#!/usr/bin/env bash
# Checks that every C++ source of ours is laid out as .clang-format says; prints
# what clang-format would change and fails if anything. Build folders are left out.
# To mend: clang-format -i FILE...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -d '' sources < <(find . \( -path './build*' -o -path './.git' \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
clang-format --dry-run -Werror "${sources[@]}"
echo "format: ${#sources[@]} files as .clang-format lays them out"
