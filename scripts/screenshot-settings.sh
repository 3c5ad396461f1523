#!/usr/bin/env bash
# Renders the settings window (both tabs) and its charge type dialog over a
# scratch database with real-looking data, and prints the PNG paths.
# Usage: scripts/screenshot-settings.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-settings "$@"
shot_build settings_screenshot >&2
shot_run "$build/tests/masterdata/settings_screenshot" "$out"
