#!/usr/bin/env bash
# Renders the report detail window over the detail tests' sample payroll
# (a site's pay per person, a worker's paid days with the removal button, a
# subcontract worker's jobs) and prints the PNG paths.
# Usage: scripts/screenshot-report-detail.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-report-detail "$@"
shot_build report_detail_screenshot >&2
export TZ="${TZ:-Asia/Hong_Kong}"
shot_run -s 1366x768x24 "$build/tests/reports/report_detail_screenshot" "$out"
