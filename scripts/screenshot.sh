#!/usr/bin/env bash
# Pictures of the main window on a private X server: the window with a list of
# files and with a run and its progress dialog, in every theme and language
# (window-<theme>-<language>.png, window-run-<theme>-<language>.png); its
# layout at the usual and the minimum size, with a failed row's reason and after a
# list run that stopped (window-layout*.png), also at twice the scale on a
# 1280 x 800 screen (window-layout-2x*.png).
#
#   scripts/screenshot.sh [OUTPUT_DIR]     (default: build/screenshots)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
"$root/scripts/setup.sh"
if [ ! -d "$root/build" ]; then
  (cd "$root" && cmake --preset default)
fi
cmake --build "$root/build" --target window_screenshots window_layout_screenshots -j2
mkdir -p "$out"
for language in ENU CHS; do
  LARKVAULT_LANG=$language "$root/tests/ui_run/with_xvfb.sh" "$root/build/bin/window_screenshots" "$out"
done
"$root/tests/ui_run/with_xvfb.sh" "$root/build/bin/window_layout_screenshots" "$out"
XVFB_SCREEN=1280x800x24 QT_SCALE_FACTOR=2 \
  "$root/tests/ui_run/with_xvfb.sh" "$root/build/bin/window_layout_screenshots" "$out"
