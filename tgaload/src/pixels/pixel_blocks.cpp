// Eight output pixels a step with AVX2: the even and odd pixels of each row
// separated (as 32-bit lanes), each channel widened to 32 bits, the sums
// taken in integers and the division in floats, which rounds exactly here:
// a quotient of sums below 2^18 by one below 2^10 is never within float's
// error of a half. In linear light the curve's tables are read by gathers
// and the sums are floats, in the scalar filter's order, so that every
// level rounds as it does.

#include "pixels/pixel_blocks.h"

#include "pixels/simd_level.h"

#if defined(TGALOAD_VECTOR_KERNELS)
#include <immintrin.h>
#endif

namespace tgaload_detail {
namespace {

#if defined(TGALOAD_VECTOR_KERNELS)
// The even and odd pixels of 16 (two vectors), in the order
// 0, 1, 4, 5, 2, 3, 6, 7 of the outputs, which the store puts right.
__attribute__((target("avx2"))) void splitPairs(const std::uint8_t* row,
                                                __m256i& even, __m256i& odd) {
  const __m256 a = _mm256_castsi256_ps(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
  const __m256 b = _mm256_castsi256_ps(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32)));
  even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

__attribute__((target("avx2"))) __m256i channel(__m256i pixels, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(pixels, shift),
                          _mm256_set1_epi32(0xFF));
}

__attribute__((target("avx2"))) std::int32_t weightedBlocksRgbaAvx2(
    const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out,
    std::int32_t count) {
  std::int32_t done = 0;
  const __m256i two = _mm256_set1_epi32(2);
  const __m256 half = _mm256_set1_ps(0.5f);
  for (; done + 8 <= count; done += 8) {
    __m256i p[4];
    splitPairs(top + done * 8, p[0], p[1]);
    splitPairs(bottom + done * 8, p[2], p[3]);
    __m256i alpha[4];
    __m256i alphaSum = _mm256_setzero_si256();
    for (int i = 0; i < 4; ++i) {
      alpha[i] = _mm256_srli_epi32(p[i], 24);
      alphaSum = _mm256_add_epi32(alphaSum, alpha[i]);
    }
    const __m256i clear = _mm256_cmpeq_epi32(alphaSum, _mm256_setzero_si256());
    const __m256 inverse = _mm256_div_ps(
        _mm256_set1_ps(1.0f),
        _mm256_cvtepi32_ps(_mm256_max_epi32(alphaSum, _mm256_set1_epi32(1))));
    __m256i result = _mm256_slli_epi32(
        _mm256_srli_epi32(_mm256_add_epi32(alphaSum, two), 2), 24);
    for (int k = 0; k < 3; ++k) {
      __m256i weighted = _mm256_setzero_si256();
      __m256i plain = _mm256_setzero_si256();
      for (int i = 0; i < 4; ++i) {
        const __m256i c = channel(p[i], 8 * k);
        weighted = _mm256_add_epi32(weighted, _mm256_mullo_epi32(c, alpha[i]));
        plain = _mm256_add_epi32(plain, c);
      }
      const __m256i mean = _mm256_cvttps_epi32(_mm256_add_ps(
          _mm256_mul_ps(_mm256_cvtepi32_ps(weighted), inverse), half));
      const __m256i plainMean =
          _mm256_srli_epi32(_mm256_add_epi32(plain, two), 2);
      const __m256i value = _mm256_blendv_epi8(mean, plainMean, clear);
      result = _mm256_or_si256(result, _mm256_slli_epi32(value, 8 * k));
    }
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + done * 4),
        _mm256_permute4x64_epi64(result, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  return done;
}

// The nearest byte to each linear value, as encodeSrgb finds it.
__attribute__((target("avx2"))) __m256i encodeLinear(
    __m256 value, const CurveTables& curves) {
  const __m256 clamped =
      _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()),
                    _mm256_set1_ps(0x1.fffffep-1f));
  const __m256i step = _mm256_cvttps_epi32(_mm256_mul_ps(
      clamped, _mm256_set1_ps(static_cast<float>(curves.startSteps))));
  const __m256i byte = _mm256_i32gather_epi32(curves.start, step, 4);
  const __m256 threshold = _mm256_i32gather_ps(curves.thresholds, byte, 4);
  const __m256i up =
      _mm256_castps_si256(_mm256_cmp_ps(clamped, threshold, _CMP_GE_OQ));
  return _mm256_sub_epi32(byte, up);
}

__attribute__((target("avx2"))) std::int32_t linearBlocksRgbaAvx2(
    const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out,
    std::int32_t count, bool weighs, const CurveTables& curves) {
  std::int32_t done = 0;
  for (; done + 8 <= count; done += 8) {
    __m256i p[4];
    splitPairs(top + done * 8, p[0], p[1]);
    splitPairs(bottom + done * 8, p[2], p[3]);
    __m256 alphaOf[4];
    __m256i alphaBytes = _mm256_setzero_si256();
    for (int i = 0; i < 4; ++i) {
      const __m256i a = _mm256_srli_epi32(p[i], 24);
      alphaBytes = _mm256_add_epi32(alphaBytes, a);
      alphaOf[i] = _mm256_cvtepi32_ps(a);
    }
    const __m256 alphaSum =
        _mm256_add_ps(_mm256_add_ps(alphaOf[0], alphaOf[1]),
                      _mm256_add_ps(alphaOf[2], alphaOf[3]));
    __m256i result = _mm256_slli_epi32(
        _mm256_srli_epi32(_mm256_add_epi32(alphaBytes, _mm256_set1_epi32(2)),
                          2),
        24);
    // Weighted where some alpha is not 0, the plain mean elsewhere.
    const __m256 clear =
        _mm256_cmp_ps(alphaSum, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 scale =
        weighs ? _mm256_blendv_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), alphaSum),
                                  _mm256_set1_ps(0.25f), clear)
               : _mm256_set1_ps(0.25f);
    for (int k = 0; k < 3; ++k) {
      __m256 v[4];
      for (int i = 0; i < 4; ++i) {
        const __m256i byte = _mm256_and_si256(_mm256_srli_epi32(p[i], 8 * k),
                                              _mm256_set1_epi32(0xFF));
        v[i] = _mm256_i32gather_ps(curves.toLinear, byte, 4);
        if (weighs)
          v[i] = _mm256_blendv_ps(_mm256_mul_ps(v[i], alphaOf[i]), v[i], clear);
      }
      const __m256 mean = _mm256_mul_ps(
          _mm256_add_ps(_mm256_add_ps(v[0], v[1]), _mm256_add_ps(v[2], v[3])),
          scale);
      result = _mm256_or_si256(
          result, _mm256_slli_epi32(encodeLinear(mean, curves), 8 * k));
    }
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + done * 4),
        _mm256_permute4x64_epi64(result, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  return done;
}
#endif

}  // namespace

std::int32_t linearBlocksRgba([[maybe_unused]] const std::uint8_t* top,
                              [[maybe_unused]] const std::uint8_t* bottom,
                              [[maybe_unused]] std::uint8_t* out,
                              [[maybe_unused]] std::int32_t count,
                              [[maybe_unused]] bool weighted,
                              [[maybe_unused]] const CurveTables& curves) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx2)
    return linearBlocksRgbaAvx2(top, bottom, out, count, weighted, curves);
#endif
  return 0;
}

std::int32_t weightedBlocksRgba([[maybe_unused]] const std::uint8_t* top,
                                [[maybe_unused]] const std::uint8_t* bottom,
                                [[maybe_unused]] std::uint8_t* out,
                                [[maybe_unused]] std::int32_t count) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::avx2)
    return weightedBlocksRgbaAvx2(top, bottom, out, count);
#endif
  return 0;
}

}  // namespace tgaload_detail
