#!/usr/bin/env bash
# Installs what the tests need (when missing), starts a virtual X server for
# the demo's window tests, then:
#   1. hostile files: a clang tree with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-sanitize/) runs the tests labelled
#      sanitize: it fuzzes the loader for a while, replays the saved corpus,
#      and runs the loader's tests and the demo's memory check;
#   2. threads: a clang tree with ThreadSanitizer (build-threads/) builds and
#      runs the tests labelled threads, several threads decoding at once;
#   3. configures build/ with warnings as errors, builds and runs every test;
#      then the tests that reach the pixel kernels again at every vector
#      level: capped by TGALOAD_SIMD, and under qemu-user as processors
#      without AVX-512, without AVX and without SSSE3;
#   4. Windows: cross-builds the library and its tests with MinGW-w64
#      (build-windows/, the windows preset) and runs the tests under Wine,
#      the OpenGL ones in a WGL context on the virtual X server, in the
#      C.UTF-8 locale Wine needs for names outside ASCII.
# Each tree is configured with TGALOAD_REQUIRE_ALL, so that a part missing
# what it needs fails the command instead of leaving its tests out. Any
# failure, any sanitizer finding included, ends it with a non-zero status.
#
#   scripts/test.sh            as above
#   BUILD_DIR=out scripts/test.sh                     stage 3 elsewhere
#   SANITIZE_DIR=out-san THREADS_DIR=out-threads FUZZ_SECONDS=30 scripts/test.sh
#   WINDOWS_DIR=out-windows scripts/test.sh           stage 4 elsewhere
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

packages=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libstb-dev
  xvfb xdotool x11-utils imagemagick clang-format clang libclang-rt-14-dev
  clang-tidy netpbm python3-pil libdevil-dev libsdl2-image-dev
  libfreeimage-dev g++-mingw-w64-x86-64 wine64 googletest qemu-user)

ensure_packages "${packages[@]}"

# The demo's tests open real windows: give them an X server of their own.
if [[ -z ${TGALOAD_KEEP_DISPLAY:-} ]]; then
  trap 'kill "${xvfb_pid:-}" 2>/dev/null || true' EXIT
  start_xvfb 1280x1024x24
fi

common=(-G Ninja -DTGALOAD_WERROR=ON -DTGALOAD_REQUIRE_ALL=ON)
jobs=$(nproc)

# 1. Hostile files under the sanitizers.
sanitize=${SANITIZE_DIR:-build-sanitize}
cmake -S . -B "$sanitize" "${common[@]}" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTGALOAD_SANITIZE="address;undefined" \
  -DTGALOAD_BUILD_BENCH=OFF -DTGALOAD_INSTALL=OFF \
  -DTGALOAD_FUZZ_SECONDS="${FUZZ_SECONDS:-90}"
cmake --build "$sanitize"
ctest --test-dir "$sanitize" --output-on-failure -j "$jobs" -L '^sanitize$'

# 2. Several threads at once under ThreadSanitizer. Only the programs of the
# tests labelled threads are built.
threads=${THREADS_DIR:-build-threads}
cmake -S . -B "$threads" "${common[@]}" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTGALOAD_SANITIZE=thread \
  -DTGALOAD_BUILD_DEMO=OFF -DTGALOAD_BUILD_BENCH=OFF \
  -DTGALOAD_BUILD_FUZZ=OFF -DTGALOAD_INSTALL=OFF
cmake --build "$threads" --target threads_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$threads" --output-on-failure \
  -j "$jobs" -L '^threads$' --no-tests=ignore

# 3. The build and every test.
build=${BUILD_DIR:-build}
cmake -S . -B "$build" "${common[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# The pixel kernels at every vector level (tgaload/src/pixels/simd_level.h):
# the decode and encode tests that reach them (the differential test, the
# option combinations and four channels, the packets, the writer, the
# mipmap chain, the block encoders, the corpus replay), with the level
# capped, then under qemu-user as a processor without AVX-512 (Haswell-v4),
# one without AVX (Nehalem) and one without SSSE3 (qemu64), where the level
# must be exactly the model's.
kernel_tests=(differential_test decode_channels_test decode_options_test
  rle_packet_test pixels_test encode_test blocks_test mipmap_test)
kernel_pattern="^(simd_level\.environment|($(IFS='|'; echo "${kernel_tests[*]}"))\..*|tgaload_fuzz_replay)\$"
for level in none ssse3 avx2; do
  echo "The pixel kernels' tests with TGALOAD_SIMD=$level"
  TGALOAD_SIMD=$level ctest --test-dir "$build" --output-on-failure \
    -j "$jobs" -R "$kernel_pattern"
done
# A program under qemu-user as processor model $cpu. qemu names the model's
# features its emulation lacks, none of which the kernels use: left out.
emulated() {
  qemu-x86_64 -cpu "$cpu" "$@" 2> >(grep -v '^qemu-x86_64: warning: TCG' >&2)
}
for model in Haswell-v4:avx2 Nehalem:ssse3 qemu64:none; do
  cpu=${model%%:*}
  echo "The pixel kernels' tests under qemu-x86_64 -cpu $cpu"
  emulated "$build/tests/loader/simd_level_check" "${model#*:}"
  for test in "${kernel_tests[@]}"; do
    emulated "$build/tests/loader/$test" --gtest_brief=1
  done
  # The replay names each input on standard error, the loader its refusals
  # on standard output: what is left is its summary, or what failed.
  emulated "$build/fuzz/tgaload_fuzz_replay" fuzz/corpus "$build/fuzz/seeds" \
    >/dev/null 2> >(grep -v '^replaying ' >&2)
done

# 4. Windows: the cross build and its tests under Wine, in a Wine prefix of
# the tree's own (cmake/toolchains/run-under-wine.sh). Wine turns file names
# into Unix ones through the locale's character set: under the POSIX locale
# (no LANG, as in many containers) it maps no letter outside ASCII, and the
# tests of UTF-8 names fail. Debian's C library has C.UTF-8 built in.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
windows=${WINDOWS_DIR:-build-windows}
# The demo's freeglut, built into the tree the first time (scripts/common.sh);
# without it the demo and its tests are left out, with a line saying so.
windows_demo=(-DTGALOAD_BUILD_DEMO=ON)
if freeglut=$(windows_freeglut "$windows"); then
  [[ -z $freeglut ]] || windows_demo+=("-DCMAKE_PREFIX_PATH=$freeglut")
else
  echo "Windows demo left out: no freeglut for Windows"
  windows_demo=(-DTGALOAD_BUILD_DEMO=OFF)
fi
cmake --preset windows -B "$windows" -DTGALOAD_WERROR=ON \
  -DTGALOAD_REQUIRE_ALL=ON "${windows_demo[@]}"
cmake --build "$windows"
ctest --test-dir "$windows" --output-on-failure -j "$jobs"
