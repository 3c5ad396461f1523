#!/usr/bin/env bash
# Renders sample print jobs (a worker list and a printed window) to PNG files:
# the preview window as shown and every page, so the layout can be looked at.
# Usage: scripts/screenshot-preview.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-preview "$@"
shot_build print_preview_screenshot
QT_QPA_PLATFORM=offscreen "$build/tests/print/print_preview_screenshot" "$out"
