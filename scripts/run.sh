#!/usr/bin/env bash
# Installs the packages, builds, and starts the program. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

exec ./build/bin/larkvault-cli "${@:---help}"
