// The blue-red exchange, one pixel at a time or by byte shuffles chosen at
// run time (the rest of the library keeps the baseline instruction set).

#include "pixel_order.h"

#include <algorithm>
#include <cstring>

#include "unaligned_words.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace tgaload_detail {
namespace {

// Every exchange reads pixels from `in` and writes them to `out`, which is
// either `in` itself or a buffer that does not overlap it; each reads all of
// a pixel or block before it writes any of it.

// The exchanges one pixel at a time, from pixel `done` on.
void swapRedBlue3Scalar(const std::uint8_t* in, std::uint8_t* out,
                        std::size_t done, std::size_t count) {
  for (; done < count; ++done) {
    const std::uint8_t* from = in + done * 3;
    std::uint8_t* to = out + done * 3;
    const std::uint8_t blue = from[0];
    const std::uint8_t green = from[1];
    to[0] = from[2];
    to[1] = green;
    to[2] = blue;
  }
}

void swapRedBlue4Scalar(const std::uint8_t* in, std::uint8_t* out,
                        std::size_t done, std::size_t count) {
  for (; done < count; ++done) {
    const std::uint32_t x = load32(in + done * 4);
    store32(out + done * 4,
            (x & 0xFF00FF00u) | ((x >> 16) & 0xFFu) | ((x & 0xFFu) << 16));
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Byte-shuffle exchanges, for processors that have them (chosen at run
// time; the rest of the library keeps the baseline instruction set).
//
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

constexpr int windowBefore(int lane) { return lane == 0 ? 0 : 16 * lane - 2; }

constexpr int windowAfter(int lane, int blockBytes) {
  return 16 * lane + 16 == blockBytes ? 16 * lane : 16 * lane + 2;
}

// Index of output byte `j`'s source in a window at `window`, or 0x80.
constexpr std::uint8_t shuffleIndex(int j, int window) {
  const int source = j % 3 == 0 ? j + 2 : j % 3 == 2 ? j - 2 : j;
  const int index = source - window;
  return index >= 0 && index < 16 ? static_cast<std::uint8_t>(index) : 0x80;
}

constexpr LaneShuffles laneShuffles(int blockBytes) {
  LaneShuffles shuffles{};
  for (int j = 0; j < blockBytes; ++j) {
    const int lane = j / 16;
    shuffles.before[j] = shuffleIndex(j, windowBefore(lane));
    shuffles.after[j] = shuffleIndex(j, windowAfter(lane, blockBytes));
  }
  return shuffles;
}

constexpr LaneShuffles shuffles48 = laneShuffles(48);
constexpr LaneShuffles shuffles96 = laneShuffles(96);

__attribute__((target("ssse3"))) __m128i shuffleLane16(
    const std::uint8_t* block, int lane, const LaneShuffles& shuffles) {
  const auto* masks = reinterpret_cast<const __m128i*>(shuffles.before);
  const auto* masksAfter = reinterpret_cast<const __m128i*>(shuffles.after);
  const __m128i before = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(block + windowBefore(lane)));
  const __m128i after = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(block + windowAfter(lane, 48)));
  return _mm_or_si128(
      _mm_shuffle_epi8(before, _mm_load_si128(masks + lane)),
      _mm_shuffle_epi8(after, _mm_load_si128(masksAfter + lane)));
}

// 16 pixels (48 bytes) a step.
__attribute__((target("ssse3"))) std::size_t swapRedBlue3Ssse3(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  for (; done + 16 <= count; done += 16) {
    const std::uint8_t* block = in + done * 3;
    const __m128i a = shuffleLane16(block, 0, shuffles48);
    const __m128i b = shuffleLane16(block, 1, shuffles48);
    const __m128i c = shuffleLane16(block, 2, shuffles48);
    auto* to = reinterpret_cast<__m128i*>(out + done * 3);
    _mm_storeu_si128(to, a);
    _mm_storeu_si128(to + 1, b);
    _mm_storeu_si128(to + 2, c);
  }
  return done;
}

// The first pixel whose address is a multiple of 32 (none when no pixel's
// is): 32-byte stores that straddle two cache lines are much slower.
std::size_t alignedStart(const std::uint8_t* pixels, std::size_t pixelSize) {
  const auto address = reinterpret_cast<std::uintptr_t>(pixels);
  for (std::size_t pixel = 0; pixel < 32; ++pixel) {
    if ((address + pixel * pixelSize) % 32 == 0) return pixel;
  }
  return 0;
}

// Two 16-byte windows, at `low` and `high`, as one 32-byte vector.
__attribute__((target("avx2"))) __m256i loadTwoWindows(
    const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) __m256i shuffleLanes32(__m256i before,
                                                       __m256i after,
                                                       int pair) {
  const auto* masks = reinterpret_cast<const __m256i*>(shuffles96.before);
  const auto* masksAfter = reinterpret_cast<const __m256i*>(shuffles96.after);
  return _mm256_or_si256(
      _mm256_shuffle_epi8(before, _mm256_load_si256(masks + pair)),
      _mm256_shuffle_epi8(after, _mm256_load_si256(masksAfter + pair)));
}

// 32 pixels (96 bytes, six lanes) a step, from the first pixel whose
// address is a multiple of 32 (those before it one at a time); the rest with
// SSSE3.
__attribute__((target("avx2"))) std::size_t swapRedBlue3Avx2(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  std::size_t done = std::min(alignedStart(out, 3), count);
  swapRedBlue3Scalar(in, out, 0, done);
  for (; done + 32 <= count; done += 32) {
    const std::uint8_t* block = in + done * 3;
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
    const __m256i a = shuffleLanes32(before0, after0, 0);
    const __m256i b = shuffleLanes32(before1, after1, 1);
    const __m256i c = shuffleLanes32(before2, after2, 2);
    auto* to = reinterpret_cast<__m256i*>(out + done * 3);
    _mm256_storeu_si256(to, a);
    _mm256_storeu_si256(to + 1, b);
    _mm256_storeu_si256(to + 2, c);
  }
  return done + swapRedBlue3Ssse3(in + done * 3, out + done * 3, count - done);
}

// 4-byte pixels: each pixel's bytes 2, 1, 0, 3.
alignas(32) constexpr std::uint8_t pixelShuffle4[32] = {
    2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15,
    2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15};

// 4 pixels a step.
__attribute__((target("ssse3"))) std::size_t swapRedBlue4Ssse3(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  const __m128i mask =
      _mm_load_si128(reinterpret_cast<const __m128i*>(pixelShuffle4));
  std::size_t done = 0;
  for (; done + 4 <= count; done += 4) {
    const auto* from = reinterpret_cast<const __m128i*>(in + done * 4);
    auto* to = reinterpret_cast<__m128i*>(out + done * 4);
    _mm_storeu_si128(to, _mm_shuffle_epi8(_mm_loadu_si128(from), mask));
  }
  return done;
}

// 16 pixels a step, from the first pixel whose address is a multiple of 32
// (those before it one at a time); the rest with SSSE3.
__attribute__((target("avx2"))) std::size_t swapRedBlue4Avx2(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  const __m256i mask =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(pixelShuffle4));
  std::size_t done = std::min(alignedStart(out, 4), count);
  swapRedBlue4Scalar(in, out, 0, done);
  for (; done + 16 <= count; done += 16) {
    const auto* from = reinterpret_cast<const __m256i*>(in + done * 4);
    auto* to = reinterpret_cast<__m256i*>(out + done * 4);
    const __m256i a = _mm256_loadu_si256(from);
    const __m256i b = _mm256_loadu_si256(from + 1);
    _mm256_storeu_si256(to, _mm256_shuffle_epi8(a, mask));
    _mm256_storeu_si256(to + 1, _mm256_shuffle_epi8(b, mask));
  }
  return done + swapRedBlue4Ssse3(in + done * 4, out + done * 4, count - done);
}

// The widest byte shuffle this processor runs, found on first use.
enum class ShuffleLevel { none, ssse3, avx2 };

ShuffleLevel shuffleLevel() {
  static const ShuffleLevel level =
      __builtin_cpu_supports("avx2")    ? ShuffleLevel::avx2
      : __builtin_cpu_supports("ssse3") ? ShuffleLevel::ssse3
                                        : ShuffleLevel::none;
  return level;
}

// Exchanges with the widest byte shuffle there is and returns how many
// pixels it did: none on a processor without one.
std::size_t shuffleRedBlue3(const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count) {
  switch (shuffleLevel()) {
    case ShuffleLevel::avx2:
      return swapRedBlue3Avx2(in, out, count);
    case ShuffleLevel::ssse3:
      return swapRedBlue3Ssse3(in, out, count);
    default:
      return 0;
  }
}

std::size_t shuffleRedBlue4(const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count) {
  switch (shuffleLevel()) {
    case ShuffleLevel::avx2:
      return swapRedBlue4Avx2(in, out, count);
    case ShuffleLevel::ssse3:
      return swapRedBlue4Ssse3(in, out, count);
    default:
      return 0;
  }
}
#else
std::size_t shuffleRedBlue3(const std::uint8_t*, std::uint8_t*, std::size_t) {
  return 0;
}
std::size_t shuffleRedBlue4(const std::uint8_t*, std::uint8_t*, std::size_t) {
  return 0;
}
#endif

}  // namespace

// The first and third byte of each pixel exchanged: by byte shuffles where
// the processor has them, the remainder (or all, on a processor without
// them) one pixel at a time.
void convertPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes,
                   std::int32_t bytesPerPixel) {
  if (bytesPerPixel == 3) {
    const std::size_t count = bytes / 3;
    swapRedBlue3Scalar(in, out, shuffleRedBlue3(in, out, count), count);
  } else if (bytesPerPixel == 4) {
    const std::size_t count = bytes / 4;
    swapRedBlue4Scalar(in, out, shuffleRedBlue4(in, out, count), count);
  } else if (in != out && bytes > 0) {
    std::memcpy(out, in, bytes);
  }
}

}  // namespace tgaload_detail
