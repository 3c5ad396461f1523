#!/usr/bin/env bash
# Renders the backup window (with its progress bar and automatic-backup panel),
# the folder chooser, and the main window during its daily backup and while
# closing waits for it, over scratch databases, and prints the PNG paths.
# Usage: scripts/screenshot-backup.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/tmp/brakmoor-backup}"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target backup_screenshot >&2
program="$build/tests/backup/backup_screenshot"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$out"
else
  QT_QPA_PLATFORM=offscreen "$program" "$out"
fi
