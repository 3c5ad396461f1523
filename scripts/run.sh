#!/usr/bin/env bash
# Builds the program and starts it in a data folder (default: the current
# folder). Until the main window exists, it builds and says what is there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
data="${1:-$PWD}"
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)"
if [ -x "$here/build/app/brakmoor" ]; then
  cd "$data" && exec "$here/build/app/brakmoor"
fi
echo "The desktop program is not built yet. What exists so far:"
echo "  - the object store (engine/): database file, transactions, recovery, shared monitor and locks"
echo "  - tables and records (engine/class.*, records.cpp, schema.cpp) as far as they have landed"
echo "  - the string grid (ui/) and the print page model, preview and grid export (print/)"
echo "Run the tests with: bash scripts/test.sh"
