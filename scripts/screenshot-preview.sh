#!/usr/bin/env bash
# Renders sample print jobs (a worker list and a printed window) to PNG files:
# the preview window as shown and every page, so the layout can be looked at.
# Usage: scripts/screenshot-preview.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-preview}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target print_preview_screenshot
QT_QPA_PLATFORM=offscreen "$build/tests/print/print_preview_screenshot" "$out"
