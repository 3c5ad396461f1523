#!/usr/bin/env bash
# Shows the worker window after a date of joining was typed in one go
# ("1/3/2020") and taken with Enter, on a virtual X display under the Hong
# Kong locale, and saves it as a PNG file, whose path it prints. The box
# shows 01/03/2020 (dd/MM/yyyy, whatever the locale) and the focus has moved
# on to the next field.
# Usage: scripts/screenshot-worker-date.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-workers}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target worker_screenshot >&2
TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/masterdata/worker_screenshot" "$out" date
