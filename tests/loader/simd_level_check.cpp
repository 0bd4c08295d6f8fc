// simd_level_check: the vector level the pixel kernels take, simdLevel(),
// printed and checked against the processor and the cap in TGALOAD_SIMD.
//
//   simd_level_check          the level is the cap wherever the processor
//                             has that level (processorSimdLevel), never
//                             above the cap or the processor's best; with no
//                             cap, or one of an unknown name, the
//                             processor's best
//   simd_level_check LEVEL    the level is exactly LEVEL (none, ssse3,
//                             avx2, avx512vbmi): for a processor whose
//                             features are known, as qemu-user's models
//
// Ends with status 1 when the level is not what it must be.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pixels/simd_level.h"

using tgaload_detail::SimdLevel;

namespace {

constexpr const char* levelNames[] = {"none", "ssse3", "avx2", "avx512vbmi"};

// The level named `name`, or `fallback` for a name that is none of them.
SimdLevel levelNamed(const char* name, SimdLevel fallback) {
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(name, levelNames[i]) == 0) return SimdLevel(i);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const SimdLevel level = tgaload_detail::simdLevel();
  const char* cap = std::getenv("TGALOAD_SIMD");
  std::printf("simdLevel(): %s (TGALOAD_SIMD %s)\n",
              levelNames[static_cast<int>(level)], cap ? cap : "unset");
  SimdLevel expected = tgaload_detail::processorSimdLevel();
  if (argc > 1) {
    expected = levelNamed(argv[1], SimdLevel(-1));
  } else if (cap != nullptr) {
    // Only the three cap names cap; avx512vbmi is no cap's name.
    const SimdLevel capped = levelNamed(cap, SimdLevel::avx512vbmi);
    if (capped != SimdLevel::avx512vbmi && capped < expected) expected = capped;
  }
  if (level == expected) return 0;
  std::printf("expected %s\n", static_cast<int>(expected) >= 0
                                   ? levelNames[static_cast<int>(expected)]
                                   : argv[1]);
  return 1;
}
