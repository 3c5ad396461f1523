#!/usr/bin/env bash
# Renders the main window under a virtual display (xvfb-run) to a PNG file,
# with a sample company name in a scratch data folder, so the window can be
# looked at. Prints the path of the image.
# Usage: scripts/screenshot-main.sh [OUTPUT_PNG] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-/tmp/brakmoor-main.png}")"
build="${2:-build}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target brakmoor
program="$(realpath "$build/app/brakmoor")"
data="$(mktemp -d /tmp/brakmoor-screenshot-XXXXXX)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$(dirname "$out")"
# The test mode answers the company-name prompt at the first start, which
# creates the database (and opens the help page over the window); the second
# start is the everyday one, and its window is the image. Each start saves
# its window and ends (see app/main.cpp).
cd "$data"
shoot() {
  BRAKMOOR_TEST_DIALOGS="text:新輝油漆工程有限公司" BRAKMOOR_SCREENSHOT="$1" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$program" 2>/dev/null
}
shoot "$data/first-start.png" >/dev/null
shoot "$out"
