#!/usr/bin/env bash
# Shows the site list, the site window and the subcontract worker windows over samples on a
# virtual X display and saves them as PNG files, whose paths it prints.
# Usage: scripts/screenshot-sites.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-sites "$@"
shot_build site_screenshot >&2
shot_xvfb "$build/tests/masterdata/site_screenshot" "$out"
