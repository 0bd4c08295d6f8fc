#!/usr/bin/env bash
# Installs what the tests need (when missing), starts a virtual X server for
# the demo's window tests, configures, builds and runs every test.
#
#   scripts/test.sh            build into build/ and run all tests
#   BUILD_DIR=out scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libstb-dev
  xvfb xdotool x11-utils imagemagick clang-format)

ensure_packages "${packages[@]}"

# The demo's tests open real windows: give them an X server of their own.
if [[ -z ${TGALOAD_KEEP_DISPLAY:-} ]]; then
  trap 'kill "${xvfb_pid:-}" 2>/dev/null || true' EXIT
  start_xvfb 1280x1024x24
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DTGALOAD_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
