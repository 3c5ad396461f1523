#!/usr/bin/env bash
# Renders the office extras (the card warning, the MPF statement, a page of
# payslips, the settings window, the salary window) over a scratch database
# with real-looking data, and prints the PNG paths.
# Usage: scripts/screenshot-extras.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-extras "$@"
shot_build extras_screenshot >&2
shot_run "$build/tests/extras/extras_screenshot" "$out"
