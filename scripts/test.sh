#!/usr/bin/env bash
# Installs the packages, builds, and runs every test: the release build first,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the concurrency tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan

# The tests that run several threads at once, under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
