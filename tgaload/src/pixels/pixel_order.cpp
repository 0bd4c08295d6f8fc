// The blue-red exchange, one pixel at a time or by byte shuffles chosen at
// run time (the rest of the library keeps the baseline instruction set).

#include "pixels/pixel_order.h"

#include <algorithm>
#include <cstring>

#include "base/unaligned_words.h"
#include "pixels/pixel_shuffles.h"

#if defined(TGALOAD_VECTOR_KERNELS)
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

#if defined(TGALOAD_VECTOR_KERNELS)
// Byte-shuffle exchanges, for processors that have them (chosen at run
// time; the rest of the library keeps the baseline instruction set). The
// 3-byte ones work in blocks cut into 16-byte lanes (pixel_shuffles.h).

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

// 32 pixels (96 bytes, six lanes) a step, from the first pixel whose
// address is a multiple of 32 (those before it one at a time); the rest with
// SSSE3.
__attribute__((target("avx2"))) std::size_t swapRedBlue3Avx2(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
  std::size_t done = std::min(alignedStart(out, 3), count);
  swapRedBlue3Scalar(in, out, 0, done);
  for (; done + 32 <= count; done += 32) {
    exchangeBlock96(in + done * 3, out + done * 3);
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

// Exchanges with the widest byte shuffle there is and returns how many
// pixels it did: none on a processor without one.
std::size_t shuffleRedBlue3(const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count) {
  switch (simdLevel()) {
    case SimdLevel::avx512vbmi:
    case SimdLevel::avx2:
      return swapRedBlue3Avx2(in, out, count);
    case SimdLevel::ssse3:
      return swapRedBlue3Ssse3(in, out, count);
    default:
      return 0;
  }
}

std::size_t shuffleRedBlue4(const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count) {
  switch (simdLevel()) {
    case SimdLevel::avx512vbmi:
    case SimdLevel::avx2:
      return swapRedBlue4Avx2(in, out, count);
    case SimdLevel::ssse3:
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
