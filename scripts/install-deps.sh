#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (idempotent, non-interactive).
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libarchive-dev libxlsxwriter-dev
  fonts-noto-cjk poppler-utils xvfb xauth
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
