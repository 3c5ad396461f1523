#!/usr/bin/env bash
# Renders the two detail windows of a salary row (a worker's and a
# subcontract worker's) filled with a sample month, and prints the PNG paths.
# Usage: scripts/screenshot-detail.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-detail}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target detail_screenshot >&2
program="$build/tests/salary/detail_screenshot"
if command -v xvfb-run >/dev/null; then
  LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$out"
else
  QT_QPA_PLATFORM=offscreen "$program" "$out"
fi
