#include "pixels/simd_level.h"

#include <cstdlib>
#include <cstring>

namespace tgaload_detail {

SimdLevel processorSimdLevel() {
#if defined(TGALOAD_VECTOR_KERNELS)
  // The features are read by a constructor of the compiler's runtime; this
  // reads them first, should a constructor of the program's get here before.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512bw"))
    return SimdLevel::avx512vbmi;
  if (__builtin_cpu_supports("avx2")) return SimdLevel::avx2;
  if (__builtin_cpu_supports("ssse3")) return SimdLevel::ssse3;
#endif
  return SimdLevel::none;
}

namespace {

// The cap TGALOAD_SIMD names, or the highest level when it names none.
SimdLevel environmentCap() {
  const char* value = std::getenv("TGALOAD_SIMD");
  if (value == nullptr) return SimdLevel::avx512vbmi;
  if (std::strcmp(value, "none") == 0) return SimdLevel::none;
  if (std::strcmp(value, "ssse3") == 0) return SimdLevel::ssse3;
  if (std::strcmp(value, "avx2") == 0) return SimdLevel::avx2;
  return SimdLevel::avx512vbmi;
}

}  // namespace

SimdLevel simdLevel() {
  static const SimdLevel level = [] {
    const SimdLevel best = processorSimdLevel();
    const SimdLevel cap = environmentCap();
    return cap < best ? cap : best;
  }();
  return level;
}

}  // namespace tgaload_detail
