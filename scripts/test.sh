#!/usr/bin/env bash
# Installs the packages, builds, and runs every test: the release build (warnings
# are errors) first, then the tests of the core and the command line under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the concurrency tests
# under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
jobs=$(nproc)

for preset in ci asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done
