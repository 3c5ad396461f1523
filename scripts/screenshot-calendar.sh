#!/usr/bin/env bash
# Opens the calendar of a date box (the advance dialog's date) on a virtual X
# display under the Hong Kong locale and saves the window with the calendar
# open as a PNG file, whose path it prints. The calendar shows Chinese month
# and day names, and its weeks start on Sunday.
# Usage: scripts/screenshot-calendar.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-calendar}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target calendar_screenshot >&2
TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/ui/calendar_screenshot" "$out"
