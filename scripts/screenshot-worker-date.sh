#!/usr/bin/env bash
# Shows the worker window after a date of joining was typed in one go
# ("1/3/2020") and taken with Enter, on a virtual X display under the Hong
# Kong locale, and saves it as a PNG file, whose path it prints. The box
# shows 01/03/2020 (dd/MM/yyyy, whatever the locale) and the focus has moved
# on to the next field.
# Usage: scripts/screenshot-worker-date.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The image is for looking at only; do not commit it.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-workers "$@"
shot_build worker_screenshot >&2
shot_xvfb "$build/tests/masterdata/worker_screenshot" "$out" date
