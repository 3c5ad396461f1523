#!/usr/bin/env bash
# Builds the program and starts it in a data folder (default: the current
# folder). The database file Brakmoor.mem lives in that folder: the program
# uses the folder it is started in, and creates the database there on its
# first start. A folder that does not exist yet is created.
# Usage: bash scripts/run.sh [DATA_FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
data="${1:-$PWD}"
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target brakmoor
mkdir -p -- "$data"
cd -- "$data"
echo "地盤出糧管理系統: data folder $(pwd)"
exec "$here/build/app/brakmoor"
