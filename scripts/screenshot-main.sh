#!/usr/bin/env bash
# Renders the main window under a virtual display (xvfb-run) to a PNG file,
# with a sample company name in a scratch data folder, so the window can be
# looked at. Prints the path of the image.
# Usage: scripts/screenshot-main.sh [OUTPUT_PNG] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-main.png "$@"
out="$(realpath -m "$out")"
shot_build brakmoor
program="$(realpath "$build/app/brakmoor")"
shot_scratch brakmoor-screenshot
data="$scratch"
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
