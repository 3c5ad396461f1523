#!/usr/bin/env bash
# The pictures of the README's guided tour, on the demo contractor: the main
# window, the work sheet, the salary window, a print preview, the report
# centre with the site report and the detail list behind a site's pay, saved
# as PNG files in OUTPUT_FOLDER (default /tmp/brakmoor-tour), whose paths it
# prints.
# Usage: bash scripts/screenshot-tour.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-tour "$@"
out="$(realpath -m "$out")"
shot_build tour_screenshot >&2
mkdir -p "$out"
shot_xvfb "$build/tests/e2e/tour_screenshot" "$out"
