#!/usr/bin/env bash
# Installs what the tests need (when missing), starts a virtual X server for
# the demo's window tests, then:
#   1. hostile files: a clang tree with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-sanitize/) fuzzes the loader for a
#      while, replays the saved corpus, and runs the loader's tests (the
#      malformed-file table, the memory-limit tests and the rest) and the
#      demo's memory check under the sanitizers;
#   2. threads: a clang tree with ThreadSanitizer (build-threads/) runs the
#      differential test, whose large raw images are read on two threads;
#   3. configures build/ with warnings as errors, builds and runs every test.
# Any failure, any sanitizer finding included, ends it with a non-zero status.
#
#   scripts/test.sh            as above
#   BUILD_DIR=out scripts/test.sh                     stage 3 elsewhere
#   SANITIZE_DIR=out-san FUZZ_SECONDS=30 scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libstb-dev
  xvfb xdotool x11-utils imagemagick clang-format clang libclang-rt-14-dev)

ensure_packages "${packages[@]}"

# The demo's tests open real windows: give them an X server of their own.
if [[ -z ${TGALOAD_KEEP_DISPLAY:-} ]]; then
  trap 'kill "${xvfb_pid:-}" 2>/dev/null || true' EXIT
  start_xvfb 1280x1024x24
fi

# 1. Hostile files under the sanitizers. Only what this stage runs is built.
sanitize=${SANITIZE_DIR:-build-sanitize}
sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
sanitize_flags+=" -fno-omit-frame-pointer"
loader_tests=(header_test pixels_test load_test malformed_test
  memory_limit_test upload_test probe_test oracle_test differential_test)
cmake -S . -B "$sanitize" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$sanitize_flags" \
  -DTGALOAD_WERROR=ON -DTGALOAD_BUILD_BENCH=OFF -DTGALOAD_INSTALL=OFF \
  -DTGALOAD_FUZZ_SECONDS="${FUZZ_SECONDS:-90}"
cmake --build "$sanitize" --target "${loader_tests[@]}" tgaload_fuzz \
  tgaload_fuzz_replay texture-demo write-test-image keep_modules_loaded
tests_regex=$(IFS='|' && echo "${loader_tests[*]}")
ctest --test-dir "$sanitize" --output-on-failure -j "$(nproc)" \
  -R "^(($tests_regex)\\.|tgaload_fuzz|demo\\.program_memory\$)"

# 2. The two-thread raw reader under ThreadSanitizer.
threads=${THREADS_DIR:-build-threads}
cmake -S . -B "$threads" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DTGALOAD_WERROR=ON -DTGALOAD_BUILD_DEMO=OFF -DTGALOAD_BUILD_BENCH=OFF \
  -DTGALOAD_BUILD_FUZZ=OFF -DTGALOAD_INSTALL=OFF
cmake --build "$threads" --target differential_test
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$threads" --output-on-failure \
  -j "$(nproc)" -R '^differential_test\.'

# 3. The build and every test.
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DTGALOAD_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
