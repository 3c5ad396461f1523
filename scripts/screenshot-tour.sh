#!/usr/bin/env bash
# The pictures of the README's guided tour, on the demo contractor: the main
# window, the work sheet, the salary window, a print preview, the report
# centre with the site report and the detail list behind a site's pay, saved
# as PNG files in OUTPUT_FOLDER (default /tmp/brakmoor-tour), whose paths it
# prints.
# Usage: bash scripts/screenshot-tour.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-/tmp/brakmoor-tour}")"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target tour_screenshot >&2
mkdir -p "$out"
# Hong Kong dates as a user there sees them.
TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/e2e/tour_screenshot" "$out"
