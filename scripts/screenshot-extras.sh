#!/usr/bin/env bash
# Renders the office extras (the card warning, the MPF statement, a page of
# payslips, the settings window, the salary window) over a scratch database
# with real-looking data, and prints the PNG paths.
# Usage: scripts/screenshot-extras.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-extras}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target extras_screenshot >&2
program="$build/tests/extras/extras_screenshot"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$out"
else
  QT_QPA_PLATFORM=offscreen "$program" "$out"
fi
