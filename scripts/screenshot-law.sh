#!/usr/bin/env bash
# Renders the employment-rule window, its working hours dialog and the MPF
# dialogs over a scratch database, and prints the PNG paths.
# Usage: scripts/screenshot-law.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-law "$@"
out="$(realpath -m "$out")"
shot_build law_screenshot >&2
shot_tests brakmoor-law "$build/tests/reports/law_screenshot"
