#!/usr/bin/env bash
# Renders the report detail window over the detail tests' sample payroll
# (a site's pay per person, a worker's paid days with the removal button, a
# subcontract worker's jobs) and prints the PNG paths.
# Usage: scripts/screenshot-report-detail.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-report-detail}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target report_detail_screenshot >&2
program="$build/tests/reports/report_detail_screenshot"
export TZ="${TZ:-Asia/Hong_Kong}"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1366x768x24" "$program" "$out"
else
  QT_QPA_PLATFORM=offscreen "$program" "$out"
fi
