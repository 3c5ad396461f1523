#!/usr/bin/env bash
# Shows the worker list and the worker window over sample workers on a
# virtual X display and saves them as PNG files, whose paths it prints.
# Usage: scripts/screenshot-workers.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-workers "$@"
shot_build worker_screenshot >&2
shot_xvfb "$build/tests/masterdata/worker_screenshot" "$out"
