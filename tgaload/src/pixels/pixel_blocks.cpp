// Eight output pixels a step with AVX2: the even and odd pixels of each row
// separated (as 32-bit lanes), each channel widened to 32 bits, the sums
// taken in integers and the division in floats, which rounds exactly here:
// a quotient of sums below 2^18 by one below 2^10 is never within float's
// error of a half.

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
#endif

}  // namespace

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
