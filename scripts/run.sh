#!/usr/bin/env bash
# Installs the packages, builds, and starts the window; arguments (files and
# folders for the list) go to the program. Without a display the program says so
# and shows the command line's help instead.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target larkvault larkvault-cli

exec ./build/bin/larkvault "$@"
