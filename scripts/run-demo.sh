#!/usr/bin/env bash
# Builds texture-demo and starts it with its two images in its working
# directory: in a window on the X display, or, with no display that answers,
# on a virtual X server, saving a screenshot. The usage is in usage() below
# (--help prints it). Missing packages are installed when run as root, and
# named otherwise.
set -euo pipefail

usage() {
  cat <<'EOF'
scripts/run-demo.sh                    on a desktop, open the demo's window
                                       (Escape quits); with no display, or
                                       one that does not answer, run it on a
                                       virtual X server, save a screenshot,
                                       say where, and stop
scripts/run-demo.sh --screenshot PATH  always the latter, into PATH
BUILD_DIR=out scripts/run-demo.sh      build into out/ (default
                                       build-run-demo/)
EOF
}

screenshot=
while (($#)); do
  case $1 in
    --screenshot)
      (($# >= 2)) || { usage >&2; exit 2; }
      screenshot=$2
      [[ $screenshot == /* ]] || screenshot=$PWD/$screenshot
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

cd "$(dirname "$0")/.."
source scripts/common.sh
build=${BUILD_DIR:-build-run-demo}
title='Orvane - Teste com Texturas.'

# xdpyinfo (x11-utils) asks whether a server answers on DISPLAY.
ensure_packages cmake ninja-build g++ freeglut3-dev libglu1-mesa-dev \
  libgl1-mesa-dri x11-utils

# What is said after a run on a virtual X server, and why it was chosen;
# empty when the demo opens its window on DISPLAY.
virtual="ran texture-demo on a virtual X server"
if [[ -n $screenshot ]]; then
  virtual="For the screenshot: $virtual."
elif [[ -z ${DISPLAY:-} ]]; then
  virtual="No display: $virtual."
elif ! xdpyinfo >/dev/null 2>&1; then
  virtual="No X server answers on DISPLAY=$DISPLAY: $virtual."
else
  virtual=
fi
[[ -z $virtual ]] || ensure_packages xvfb imagemagick

# Only the demo and what it needs: no test, benchmark or fuzzer tools.
cmake -S . -B "$build" -G Ninja -DTGALOAD_BUILD_DEMO=ON \
  -DTGALOAD_REQUIRE_ALL=ON -DTGALOAD_BUILD_TESTS=OFF -DTGALOAD_BUILD_BENCH=OFF -DTGALOAD_BUILD_FUZZ=OFF \
  >/dev/null
cmake --build "$build" --target texture-demo

# The build puts the two images next to the program.
cd "$build/demo"

if [[ -z $virtual ]]; then
  exec ./texture-demo
fi

: "${screenshot:=$PWD/texture-demo-screenshot.png}"

# A virtual X server the size of the demo's window, so that a picture of the
# whole screen is a picture of the window.
demo_pid=
stop() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
}
trap stop EXIT
start_xvfb 700x500x24

./texture-demo &
demo_pid=$!
for _ in $(seq 50); do
  xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\"" && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
sleep "${DEMO_SCREENSHOT_DELAY:-1.5}"  # let the cubes tumble for a moment
if ! kill -0 "$demo_pid" 2>/dev/null; then
  echo "texture-demo ended before its screenshot was taken" >&2
  exit 1
fi
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
echo "$virtual"
echo "Screenshot: $screenshot"
