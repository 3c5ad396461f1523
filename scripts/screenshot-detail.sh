#!/usr/bin/env bash
# Renders the two detail windows of a salary row (a worker's and a
# subcontract worker's) filled with a sample month, and prints the PNG paths.
# Usage: scripts/screenshot-detail.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-detail "$@"
shot_build detail_screenshot >&2
LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb shot_run "$build/tests/salary/detail_screenshot" "$out"
