// Byte shuffles on x86 processors, shared by the exchange passes and the
// packet loop: the lane shuffles of 3-byte pixels and their exchange in
// 96-byte blocks (for processors with AVX2), with the one switch that says
// which level a processor may take (simd_level.h).

#ifndef TGALOAD_SRC_PIXELS_PIXEL_SHUFFLES_H
#define TGALOAD_SRC_PIXELS_PIXEL_SHUFFLES_H

#if defined(TGALOAD_VECTOR_KERNELS)
#include <immintrin.h>

#include <cstdint>

#include "pixels/simd_level.h"

namespace tgaload_detail {

// A block of whole 3-byte pixels is cut into 16-byte lanes. Output byte j
// of a block takes byte j + 2, j or j - 2 (a blue, green or red byte), so
// lane k needs bytes 16k - 2 to 16k + 17: two 16-byte windows hold them,
// one 2 bytes before the lane and one 2 bytes after it (at the block's
// ends, the lane itself: nothing there reaches outside the block). Each
// window is shuffled into place, bytes it lacks zeroed, and the two are
// or-ed; a byte both hold is the same byte twice. All of a block is loaded
// before any of it is stored.
struct LaneShuffles {
  alignas(32) std::uint8_t before[96];  // indexes into the earlier window
  alignas(32) std::uint8_t after[96];   // indexes into the later window
};

inline constexpr int windowBefore(int lane) {
  return lane == 0 ? 0 : 16 * lane - 2;
}

inline constexpr int windowAfter(int lane, int blockBytes) {
  return 16 * lane + 16 == blockBytes ? 16 * lane : 16 * lane + 2;
}

// Index of output byte `j`'s source in a window at `window`, or 0x80.
inline constexpr std::uint8_t shuffleIndex(int j, int window) {
  const int source = j % 3 == 0 ? j + 2 : j % 3 == 2 ? j - 2 : j;
  const int index = source - window;
  return index >= 0 && index < 16 ? static_cast<std::uint8_t>(index) : 0x80;
}

inline constexpr LaneShuffles laneShuffles(int blockBytes) {
  LaneShuffles shuffles{};
  for (int j = 0; j < blockBytes; ++j) {
    const int lane = j / 16;
    shuffles.before[j] = shuffleIndex(j, windowBefore(lane));
    shuffles.after[j] = shuffleIndex(j, windowAfter(lane, blockBytes));
  }
  return shuffles;
}

inline constexpr LaneShuffles shuffles48 = laneShuffles(48);
inline constexpr LaneShuffles shuffles96 = laneShuffles(96);

// Two 16-byte windows, at `low` and `high`, as one 32-byte vector.
__attribute__((target("avx2"))) inline __m256i loadTwoWindows(
    const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) inline __m256i shuffleLanes32(__m256i before,
                                                              __m256i after,
                                                              int pair) {
  const auto* masks = reinterpret_cast<const __m256i*>(shuffles96.before);
  const auto* masksAfter = reinterpret_cast<const __m256i*>(shuffles96.after);
  return _mm256_or_si256(
      _mm256_shuffle_epi8(before, _mm256_load_si256(masks + pair)),
      _mm256_shuffle_epi8(after, _mm256_load_si256(masksAfter + pair)));
}

// 32 pixels (96 bytes) from `block` to `to`, blue and red exchanged.
__attribute__((target("avx2"))) inline void exchangeVectors96(
    const std::uint8_t* block, __m256i& a, __m256i& b, __m256i& c) {
  // Windows before: lanes 0 and 1 at 0 and 14, then 30, 46, 62, 78.
  // Windows after: 2, 18, 34, 50, then lane 4 at 66 and lane 5 at 80.
  const __m256i before0 = loadTwoWindows(block, block + 14);
  const __m256i before1 =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 30));
  const __m256i before2 =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 62));
  const __m256i after0 =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 2));
  const __m256i after1 =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 34));
  const __m256i after2 = loadTwoWindows(block + 66, block + 80);
  a = shuffleLanes32(before0, after0, 0);
  b = shuffleLanes32(before1, after1, 1);
  c = shuffleLanes32(before2, after2, 2);
}

__attribute__((target("avx2"))) inline void exchangeBlock96(
    const std::uint8_t* block, std::uint8_t* to) {
  __m256i a, b, c;
  exchangeVectors96(block, a, b, c);
  auto* vectors = reinterpret_cast<__m256i*>(to);
  _mm256_storeu_si256(vectors, a);
  _mm256_storeu_si256(vectors + 1, b);
  _mm256_storeu_si256(vectors + 2, c);
}

}  // namespace tgaload_detail

#endif
#endif
