// The one switch of the pixel kernels: the widest vector level they may
// use, chosen once per process. The processor's best level is taken, capped
// by the environment variable TGALOAD_SIMD ("none", "ssse3", "avx2") for
// tests and diagnosis; a level the processor lacks is never taken and an
// unknown value is ignored. Built with TGALOAD_SIMD=OFF, the level is always
// none and no vector code is compiled.

#ifndef TGALOAD_SRC_PIXELS_SIMD_LEVEL_H
#define TGALOAD_SRC_PIXELS_SIMD_LEVEL_H

namespace tgaload_detail {

enum class SimdLevel { none, ssse3, avx2, avx512vbmi };

// Thread-safe: the level is computed by the first call, once, and never
// changes after.
SimdLevel simdLevel();

// The best level the processor has, whatever the cap: none in a build
// without vector kernels.
SimdLevel processorSimdLevel();

}  // namespace tgaload_detail

#endif
