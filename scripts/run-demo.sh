#!/usr/bin/env bash
# Builds texture-demo and starts it with its two images in its working
# directory: in a window on the X display, or, with no display that answers,
# on a virtual X server, saving a screenshot. With --windows it cross-builds
# texture-demo.exe with MinGW-w64 (and, the first time, freeglut for Windows
# from Debian's source package, scripts/common.sh) and runs it under Wine.
# The usage is in usage() below (--help prints it). Missing packages are
# installed when run as root, and named otherwise.
set -euo pipefail

usage() {
  cat <<'EOF'
scripts/run-demo.sh                    on a desktop, open the demo's window
                                       (Escape quits); with no display, or
                                       one that does not answer, run it on a
                                       virtual X server, save a screenshot,
                                       say where, and stop
scripts/run-demo.sh --screenshot PATH  always the latter, into PATH
scripts/run-demo.sh --windows [--screenshot PATH]
                                       the same with texture-demo.exe, built
                                       for Windows, under Wine
BUILD_DIR=out scripts/run-demo.sh      build into out/ (default
                                       build-run-demo/, with --windows
                                       build-run-demo-windows/)
EOF
}

screenshot=
windows=
while (($#)); do
  case $1 in
    --screenshot)
      (($# >= 2)) || { usage >&2; exit 2; }
      screenshot=$2
      [[ $screenshot == /* ]] || screenshot=$PWD/$screenshot
      shift 2
      ;;
    --windows) windows=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done

cd "$(dirname "$0")/.."
source scripts/common.sh
title='Orvane - Teste com Texturas.'

# xdpyinfo (x11-utils) asks whether a server answers on DISPLAY.
if [[ -n $windows ]]; then
  build=${BUILD_DIR:-build-run-demo-windows}
  ensure_packages cmake ninja-build g++-mingw-w64-x86-64 wine64 x11-utils
else
  build=${BUILD_DIR:-build-run-demo}
  ensure_packages cmake ninja-build g++ freeglut3-dev libglu1-mesa-dev \
    libgl1-mesa-dri x11-utils
fi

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

# Only the demo and what it needs: no test, benchmark or fuzzer tools. The
# build puts the two images next to the program.
demo_only=(-DTGALOAD_BUILD_DEMO=ON -DTGALOAD_REQUIRE_ALL=ON
  -DTGALOAD_BUILD_TESTS=OFF -DTGALOAD_BUILD_BENCH=OFF -DTGALOAD_BUILD_FUZZ=OFF)
if [[ -n $windows ]]; then
  freeglut=$(windows_freeglut "$build") || exit 1
  cmake --preset windows -B "$build" "${demo_only[@]}" \
    ${freeglut:+"-DCMAKE_PREFIX_PATH=$freeglut"} >/dev/null
  cmake --build "$build" --target texture-demo
  wine=("$PWD/cmake/toolchains/run-under-wine.sh" "$(realpath "$build")/wine-prefix")
  run=("${wine[@]}" ./texture-demo.exe)
  cd "$build/bin"
  # Room around the window for the frame that Windows puts at (0, 0).
  screen=800x600x24
else
  cmake -S . -B "$build" -G Ninja "${demo_only[@]}" >/dev/null
  cmake --build "$build" --target texture-demo
  cd "$build/demo"
  run=(./texture-demo)
  screen=700x500x24
fi

if [[ -z $virtual ]]; then
  exec "${run[@]}"
fi

: "${screenshot:=$PWD/texture-demo-screenshot.png}"

# A virtual X server the size of the demo's window, or a little larger for
# the Windows frame; the picture is of the window.
demo_pid=
stop() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null
  # Wine's own programs in the prefix end before the X server does.
  [[ -n $windows ]] && WINEPREFIX=${wine[1]} wineserver -k 2>/dev/null
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
}
trap stop EXIT
start_xvfb "$screen"
# The Wine prefix is set up the first time, before the wait for the window.
[[ -z $windows ]] || "${wine[@]}"

"${run[@]}" &
demo_pid=$!
window=
for _ in $(seq 100); do
  window=$(xwininfo -root -tree 2>/dev/null |
    awk -v title="\"$title\":" 'index($0, title) {print $1; exit}')
  [[ -n $window ]] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
sleep "${DEMO_SCREENSHOT_DELAY:-1.5}"  # let the cubes tumble for a moment
if ! kill -0 "$demo_pid" 2>/dev/null; then
  echo "texture-demo ended before its screenshot was taken" >&2
  exit 1
elif [[ -z $window ]]; then
  echo "no window titled '$title' appeared" >&2
  exit 1
fi
mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot"
echo "$virtual"
echo "Screenshot: $screenshot"
