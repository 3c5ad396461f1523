#!/usr/bin/env bash
# Opens the calendar of a date box (the advance dialog's date) on a virtual X
# display under the Hong Kong locale and saves the window with the calendar
# open as a PNG file, whose path it prints. The calendar shows Chinese month
# and day names, and its weeks start on Sunday.
# Usage: scripts/screenshot-calendar.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-calendar "$@"
shot_build calendar_screenshot >&2
shot_xvfb "$build/tests/ui/calendar_screenshot" "$out"
