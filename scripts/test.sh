#!/usr/bin/env bash
# Installs the packages, checks the format and the names of functions and methods
# (scripts/check_names.sh), builds, and runs every test: the release build
# (warnings are errors) first, then its Debian package installed, tried and
# removed again (as root only), then the fuzz targets for a bounded time each
# (scripts/fuzz.sh), then every test, the window's included, under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the tests that start
# threads (batches, the command line, the window's runs) under ThreadSanitizer.
# This is what CI runs.
#
# test.sh --quick: the lane for day-to-day work: the packages the release build
# needs, the format, then the release build and its tests; no
# Debian package, no fuzzing, no sanitizer builds.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *)
    echo "usage: $0 [--quick]" >&2
    exit 2
    ;;
esac

jobs=$(nproc)
if $quick; then
  ./scripts/setup.sh --quick
  ./scripts/check_format.sh
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$jobs"
  ctest --preset ci
  exit 0
fi

./scripts/setup.sh
./scripts/check_format.sh
./scripts/check_names.sh

for preset in ci asan tsan; do
  # A fresh cache each time, so that a build folder made under older presets (another
  # compiler, say) takes the present ones; the objects that stay the same are kept.
  cmake --preset "$preset" --fresh >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
  if [ "$preset" = ci ]; then
    ./tests/package/package_test.sh build-ci
    ./scripts/fuzz.sh
  fi
done
