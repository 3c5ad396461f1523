#!/usr/bin/env bash
# Renders the report centre with a site report and a period worker report
# over a scratch database of sample records, and prints the PNG paths.
# Usage: scripts/screenshot-reports.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-reports "$@"
out="$(realpath -m "$out")"
shot_build report_screenshot >&2
shot_tests brakmoor-reports "$build/tests/reports/report_screenshot"
