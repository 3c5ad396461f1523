#!/usr/bin/env bash
# Shows the work sheet over a month holding every day code on a virtual X
# display and saves it as a PNG file, whose path it prints.
# Usage: scripts/screenshot-worksheet.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-worksheet "$@"
shot_build work_sheet_screenshot >&2
shot_xvfb "$build/tests/attendance/work_sheet_screenshot" "$out"
