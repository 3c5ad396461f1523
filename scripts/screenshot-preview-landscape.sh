#!/usr/bin/env bash
# Renders the print preview's first view of a landscape report (the full
# worker list, too wide for a portrait page) to PNG: the window as it opens
# and each page. Prints the paths of the files written.
# Usage: scripts/screenshot-preview-landscape.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-preview "$@"
shot_build print_preview_screenshot
QT_QPA_PLATFORM=offscreen "$build/tests/print/print_preview_screenshot" "$out" landscape
