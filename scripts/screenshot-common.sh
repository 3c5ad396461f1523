# What the scripts/screenshot-*.sh scripts share. Sourced by them (after
# their `set -euo pipefail`), not run; sourcing it moves to the repository
# root, so a relative OUTPUT or BUILD_FOLDER is taken from there.
#   shot_args DEFAULT_OUTPUT [OUTPUT] [BUILD_FOLDER]
#       sets $out (OUTPUT, else DEFAULT_OUTPUT) and $build (else "build")
#   shot_build TARGET
#       configures $build when it has no build files yet, then builds TARGET
#   shot_scratch PREFIX
#       makes a scratch folder /tmp/PREFIX-XXXXXX in $scratch, removed on exit
#   shot_run [-s WIDTHxHEIGHTxDEPTH] PROGRAM [ARGS...]
#       runs PROGRAM on a virtual X display (1280x1024x24 unless -s) when
#       xvfb-run is installed, else on the offscreen platform
#   shot_xvfb PROGRAM [ARGS...]
#       runs PROGRAM on a 1366x768 virtual X display only, with Hong Kong
#       dates (TZ unless set) and locale
#   shot_tests PREFIX PROGRAM
#       runs a GoogleTest screenshot program, which writes into $out as
#       BRAKMOOR_SCREENSHOT_DIR over a scratch folder, and prints its PNG paths

cd "$(dirname "${BASH_SOURCE[0]}")/.."

shot_args() {
  out="${2:-$1}"
  build="${3:-build}"
}

shot_build() {
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S . -B "$build" -G Ninja
  fi
  cmake --build "$build" -j2 --target "$1"
}

shot_scratch() {
  scratch="$(mktemp -d "/tmp/$1-XXXXXX")"
  trap 'rm -rf "$scratch"' EXIT
}

shot_run() {
  local screen=1280x1024x24
  if [ "${1:-}" = -s ]; then
    screen="$2"
    shift 2
  fi
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 $screen" "$@"
  else
    QT_QPA_PLATFORM=offscreen "$@"
  fi
}

shot_xvfb() {
  TZ="${TZ:-Asia/Hong_Kong}" LANG=zh_HK.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1366x768x24" "$@"
}

shot_tests() {
  shot_scratch "$1"
  export BRAKMOOR_SCREENSHOT_DIR="$out" BRAKMOOR_TEST_TMP="$scratch" TZ=Asia/Hong_Kong
  shot_run "$2" --gtest_brief=1 | grep '\.png$'
}
