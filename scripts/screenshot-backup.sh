#!/usr/bin/env bash
# Renders the backup window (with its progress bar and automatic-backup panel),
# the folder chooser, and the main window during its daily backup and while
# closing waits for it, over scratch databases, and prints the PNG paths.
# Usage: scripts/screenshot-backup.sh [OUTPUT_FOLDER] [BUILD_FOLDER]
# Uses a virtual X display when xvfb-run is installed, else the offscreen
# platform. The images are for looking at only; do not commit them.
set -euo pipefail
. "$(dirname "$0")/screenshot-common.sh"
shot_args /tmp/brakmoor-backup "$@"
shot_build backup_screenshot >&2
shot_run "$build/tests/backup/backup_screenshot" "$out"
