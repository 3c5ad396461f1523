#!/usr/bin/env bash
# Renders the employment-rule window, its working hours dialog and the MPF
# dialogs over a scratch database, and prints the PNG paths.
# Usage: scripts/screenshot-law.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-/tmp/brakmoor-law}")"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target law_screenshot >&2
program="$build/tests/reports/law_screenshot"
scratch="$(mktemp -d /tmp/brakmoor-law-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
export BRAKMOOR_SCREENSHOT_DIR="$out" BRAKMOOR_TEST_TMP="$scratch" TZ=Asia/Hong_Kong
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_brief=1 | grep '\.png$'
else
  QT_QPA_PLATFORM=offscreen "$program" --gtest_brief=1 | grep '\.png$'
fi
