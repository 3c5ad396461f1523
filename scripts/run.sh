#!/usr/bin/env bash
# Starts the program in a data folder (default: the current folder). The
# database file Brakmoor.mem lives in that folder: the program uses the
# folder it is started in, and creates the database there on its first
# start. A folder that does not exist yet is created.
#
# With --demo, a folder without a database first gets the demo contractor
# (brakmoor-db demo): three months of sites, workers, attendance and pay. A
# folder that already holds a database is started as it is.
#
# Usage: bash scripts/run.sh [--demo] [DATA_FOLDER]
#
# Nothing is redone that is already done: the packages are checked only
# until they have been found once (build/.deps-ok, kept until
# install-deps.sh changes), CMake configures only a build folder that has
# none, and the build itself is ninja's, which does nothing when no source
# changed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi
if [ $# -gt 1 ] || [[ "${1:-}" == -* ]]; then
  echo "usage: bash scripts/run.sh [--demo] [DATA_FOLDER]" >&2
  exit 2
fi
data="${1:-$PWD}"
build="$here/build"

stamp="$build/.deps-ok"
if [ ! -f "$stamp" ] || [ "$here/scripts/install-deps.sh" -nt "$stamp" ]; then
  bash "$here/scripts/install-deps.sh"
  mkdir -p "$build"
  touch "$stamp"
fi
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(brakmoor)
[ "$demo" = 1 ] && targets+=(brakmoor-db)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

mkdir -p -- "$data"
cd -- "$data"
if [ "$demo" = 1 ] && [ ! -s Brakmoor.mem ]; then
  "$build/tools/brakmoor-db" demo Brakmoor.mem
fi
echo "地盤出糧管理系統: data folder $(pwd)"
exec "$build/app/brakmoor"
