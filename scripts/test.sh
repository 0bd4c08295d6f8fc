#!/usr/bin/env bash
# Installs what the tests need (when missing), starts a virtual X server for
# the demo's window tests, configures, builds and runs every test.
#
#   scripts/test.sh            build into build/ and run all tests
#   BUILD_DIR=out scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libstb-dev
  xvfb xdotool x11-utils imagemagick clang-format)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
fi

# The demo's tests open real windows: give them an X server of their own.
if [[ -z ${TGALOAD_KEEP_DISPLAY:-} ]]; then
  for n in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    break
  done
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DTGALOAD_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
