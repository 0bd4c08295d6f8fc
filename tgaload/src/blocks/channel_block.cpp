// BC4 channel blocks: the block's largest and smallest values as the
// endpoints of eight, and each texel the nearest of the eight values the
// rounding decoder gives, found by counting the midpoints below it.

#include <cstdint>

#include "blocks/block_encode.h"
#include "pixels/simd_level.h"

#if defined(TGALOAD_VECTOR_KERNELS)
#include <immintrin.h>
#endif

namespace tgaload_detail {
namespace {

// Selector codes by position from the smallest value (0) to the largest
// (7), the largest being the first endpoint.
constexpr std::uint8_t codeOfPosition[8] = {1, 7, 6, 5, 4, 3, 2, 0};

// The decoder's eight values from `low` to `high`, and between each two the
// largest value nearer the lower (a texel above it is nearer the upper).
void thresholdsOf(std::int32_t low, std::int32_t high,
                  std::uint8_t* threshold) {
  std::int32_t previous = low;
  for (int j = 0; j < 7; ++j) {
    const std::int32_t next = ((6 - j) * low + (j + 1) * high + 3) / 7;
    threshold[j] = static_cast<std::uint8_t>((previous + next) >> 1);
    previous = next;
  }
}

void storeEnds(std::int32_t low, std::int32_t high, std::uint64_t selectors,
               std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(high);
  out[1] = static_cast<std::uint8_t>(low);
  for (int i = 0; i < 6; ++i)
    out[2 + i] = static_cast<std::uint8_t>(selectors >> (8 * i));
}

void encodeScalar(const ChannelBlock& block, std::uint8_t* out) {
  std::int32_t low = 255, high = 0;
  for (int i = 0; i < 16; ++i) {
    low = block.value[i] < low ? block.value[i] : low;
    high = block.value[i] > high ? block.value[i] : high;
  }
  std::uint64_t selectors = 0;
  if (high != low) {
    std::uint8_t threshold[7];
    thresholdsOf(low, high, threshold);
    for (int i = 0; i < 16; ++i) {
      std::int32_t position = 0;
      for (int j = 0; j < 7; ++j) position += block.value[i] > threshold[j];
      selectors |= std::uint64_t{codeOfPosition[position]} << (3 * i);
    }
  }
  storeEnds(low, high, selectors, out);
}

#if defined(TGALOAD_VECTOR_KERNELS)
// SSSE3: the 16 values in one register of bytes; positions by unsigned
// comparisons with each threshold, codes by a byte shuffle, and the 3-bit
// codes packed by multiply-adds.
__attribute__((target("ssse3"))) void encodeSsse3(const ChannelBlock& block,
                                                  std::uint8_t* out) {
  const __m128i v =
      _mm_load_si128(reinterpret_cast<const __m128i*>(block.value));
  __m128i low = _mm_min_epu8(v, _mm_srli_si128(v, 8));
  __m128i high = _mm_max_epu8(v, _mm_srli_si128(v, 8));
  low = _mm_min_epu8(low, _mm_srli_si128(low, 4));
  high = _mm_max_epu8(high, _mm_srli_si128(high, 4));
  low = _mm_min_epu8(low, _mm_srli_si128(low, 2));
  high = _mm_max_epu8(high, _mm_srli_si128(high, 2));
  low = _mm_min_epu8(low, _mm_srli_si128(low, 1));
  high = _mm_max_epu8(high, _mm_srli_si128(high, 1));
  const std::int32_t lowest = _mm_cvtsi128_si32(low) & 0xFF;
  const std::int32_t highest = _mm_cvtsi128_si32(high) & 0xFF;
  if (lowest == highest) return storeEnds(lowest, highest, 0, out);

  std::uint8_t threshold[7];
  thresholdsOf(lowest, highest, threshold);
  // Position 7 less one for each threshold the value is not above.
  __m128i position = _mm_set1_epi8(7);
  for (int j = 0; j < 7; ++j) {
    const __m128i t = _mm_set1_epi8(static_cast<char>(threshold[j]));
    position = _mm_add_epi8(position, _mm_cmpeq_epi8(_mm_min_epu8(v, t), v));
  }
  const __m128i codes = _mm_shuffle_epi8(
      _mm_setr_epi8(1, 7, 6, 5, 4, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0), position);
  // Pairs into 6 bits, pairs of those into 12, then two 12-bit values in
  // each 64-bit half into 24.
  const __m128i six = _mm_maddubs_epi16(codes, _mm_set1_epi16(0x0801));
  const __m128i twelve = _mm_madd_epi16(six, _mm_set1_epi32(0x00400001));
  const __m128i both = _mm_or_si128(twelve, _mm_srli_epi64(twelve, 20));
  const auto half = [](__m128i x) {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(x)) & 0xFFFFFFu;
  };
  const std::uint64_t selectors =
      half(both) | (half(_mm_srli_si128(both, 8)) << 24);
  storeEnds(lowest, highest, selectors, out);
}
#endif

}  // namespace

void encodeChannelBlock(const ChannelBlock& block, std::uint8_t* out) {
#if defined(TGALOAD_VECTOR_KERNELS)
  if (simdLevel() >= SimdLevel::ssse3) return encodeSsse3(block, out);
#endif
  encodeScalar(block, out);
}

}  // namespace tgaload_detail
