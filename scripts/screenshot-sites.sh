#!/usr/bin/env bash
# Shows the site list, the site window and the subcontract worker windows over samples on a
# virtual X display and saves them as PNG files, whose paths it prints.
# Usage: scripts/screenshot-sites.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-sites}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target site_screenshot >&2
# Hong Kong dates as a user there sees them.
TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/masterdata/site_screenshot" "$out"
