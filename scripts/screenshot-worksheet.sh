#!/usr/bin/env bash
# Shows the work sheet over a month holding every day code on a virtual X
# display and saves it as a PNG file, whose path it prints.
# Usage: scripts/screenshot-worksheet.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-worksheet}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target work_sheet_screenshot >&2
# Hong Kong dates as a user there sees them.
TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/attendance/work_sheet_screenshot" "$out"
