#!/usr/bin/env bash
# Shows the worker register's staff windows (injuries, salary adjustments,
# the worker report) and the worker window with its wage note on a virtual X
# display and saves them as PNG files, whose paths it prints.
# Usage: scripts/screenshot-staff.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-staff}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target staff_screenshot >&2
# Hong Kong dates as a user there sees them.
TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/reports/staff_screenshot" "$out"
