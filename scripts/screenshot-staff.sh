#!/usr/bin/env bash
# Shows the worker register's staff windows (injuries, salary adjustments,
# the worker report) and the worker window with its wage note on a virtual X
# display and saves them as PNG files, whose paths it prints.
# Usage: scripts/screenshot-staff.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-staff "$@"
shot_build staff_screenshot >&2
shot_xvfb "$build/tests/reports/staff_screenshot" "$out"
