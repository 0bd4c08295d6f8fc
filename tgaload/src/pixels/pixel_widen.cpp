// Four channels from pixels of 1 to 3 bytes (blue and red exchanged on the
// way, if asked): one pixel at a time, or 16 at a time by byte shuffles
// chosen at run time.

#include "pixels/pixel_widen.h"

#include "pixels/pixel_shuffles.h"

namespace tgaload_detail {
namespace {

// Pixels `from` to `count` - 1, the last first.
void widenScalar(const std::uint8_t* in, std::uint8_t* out, std::size_t from,
                 std::size_t count, Widening widening) {
  for (std::size_t i = count; i-- > from;) {
    std::uint8_t* to = out + i * 4;
    switch (widening) {
      case Widening::colour:
      case Widening::colourExchanged: {
        const std::uint8_t* pixel = in + i * 3;
        const bool exchanged = widening == Widening::colourExchanged;
        const std::uint8_t c0 = pixel[0], c1 = pixel[1], c2 = pixel[2];
        to[0] = exchanged ? c2 : c0;
        to[1] = c1;
        to[2] = exchanged ? c0 : c2;
        to[3] = 255;
        break;
      }
      case Widening::luminanceAlpha: {
        const std::uint8_t grey = in[i * 2];
        const std::uint8_t alpha = in[i * 2 + 1];
        to[0] = to[1] = to[2] = grey;
        to[3] = alpha;
        break;
      }
      case Widening::alpha: {
        const std::uint8_t alpha = in[i];
        to[0] = to[1] = to[2] = 0;
        to[3] = alpha;
        break;
      }
      case Widening::luminance: {
        const std::uint8_t grey = in[i];
        to[0] = to[1] = to[2] = grey;
        to[3] = 255;
        break;
      }
    }
  }
}

#if defined(TGALOAD_VECTOR_KERNELS)
// A block of 16 pixels (16 * bytes in, 64 out) widens in four 16-byte
// vectors of 4 pixels each. Vector k's input starts at byte 4 * k * bytes
// of the block; its 16-byte window starts there too, or, where that would
// reach past the block, 16 bytes before the block's end.
struct WidenShuffles {
  alignas(16) std::uint8_t masks[4][16];  // window byte of each output byte
  alignas(16) std::uint8_t fill[16];      // or-ed in: alpha 255, or 0
  int windows[4];                         // window starts in the block
};

// The byte of its pixel that output channel `channel` takes, or -1 for
// none.
constexpr int sourceByte(Widening widening, int channel) {
  switch (widening) {
    case Widening::colour:
      return channel < 3 ? channel : -1;
    case Widening::colourExchanged:
      return channel < 3 ? 2 - channel : -1;
    case Widening::luminanceAlpha:
      return channel < 3 ? 0 : 1;
    case Widening::alpha:
      return channel < 3 ? -1 : 0;
    default:
      return channel < 3 ? 0 : -1;
  }
}

constexpr WidenShuffles widenShuffles(Widening widening, int bytes) {
  WidenShuffles shuffles{};
  const bool opaque = widening == Widening::colour ||
                      widening == Widening::colourExchanged ||
                      widening == Widening::luminance;
  for (int k = 0; k < 4; ++k) {
    const int start = 4 * k * bytes;
    const int window = start + 16 <= 16 * bytes ? start : 16 * bytes - 16;
    shuffles.windows[k] = window;
    for (int j = 0; j < 16; ++j) {
      const int source = sourceByte(widening, j % 4);
      shuffles.masks[k][j] =
          source < 0 ? 0x80
                     : static_cast<std::uint8_t>(start + (j / 4) * bytes +
                                                 source - window);
    }
  }
  for (int j = 0; j < 16; ++j)
    shuffles.fill[j] = opaque && j % 4 == 3 ? 0xFF : 0;
  return shuffles;
}

constexpr WidenShuffles colourShuffles = widenShuffles(Widening::colour, 3);
constexpr WidenShuffles exchangedShuffles =
    widenShuffles(Widening::colourExchanged, 3);
constexpr WidenShuffles luminanceAlphaShuffles =
    widenShuffles(Widening::luminanceAlpha, 2);
constexpr WidenShuffles alphaShuffles = widenShuffles(Widening::alpha, 1);
constexpr WidenShuffles luminanceShuffles =
    widenShuffles(Widening::luminance, 1);

// Whole blocks, the last first; all of a block is loaded before any of it
// is stored, and a block's stores reach no byte a block before it reads.
// Returns the pixels done: all but the last count % 16.
__attribute__((target("ssse3"))) std::size_t widenSsse3(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count,
    std::size_t bytes, const WidenShuffles& shuffles) {
  const auto* masks = reinterpret_cast<const __m128i*>(shuffles.masks);
  const __m128i mask0 = _mm_load_si128(masks);
  const __m128i mask1 = _mm_load_si128(masks + 1);
  const __m128i mask2 = _mm_load_si128(masks + 2);
  const __m128i mask3 = _mm_load_si128(masks + 3);
  const __m128i fill =
      _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.fill));
  const std::size_t blocks = count / 16;
  for (std::size_t block = blocks; block-- > 0;) {
    const std::uint8_t* from = in + block * 16 * bytes;
    const __m128i a = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(from + shuffles.windows[0]));
    const __m128i b = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(from + shuffles.windows[1]));
    const __m128i c = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(from + shuffles.windows[2]));
    const __m128i d = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(from + shuffles.windows[3]));
    auto* to = reinterpret_cast<__m128i*>(out + block * 64);
    _mm_storeu_si128(to, _mm_or_si128(_mm_shuffle_epi8(a, mask0), fill));
    _mm_storeu_si128(to + 1, _mm_or_si128(_mm_shuffle_epi8(b, mask1), fill));
    _mm_storeu_si128(to + 2, _mm_or_si128(_mm_shuffle_epi8(c, mask2), fill));
    _mm_storeu_si128(to + 3, _mm_or_si128(_mm_shuffle_epi8(d, mask3), fill));
  }
  return blocks * 16;
}

const WidenShuffles& shufflesOf(Widening widening) {
  switch (widening) {
    case Widening::colour:
      return colourShuffles;
    case Widening::colourExchanged:
      return exchangedShuffles;
    case Widening::luminanceAlpha:
      return luminanceAlphaShuffles;
    case Widening::alpha:
      return alphaShuffles;
    default:
      return luminanceShuffles;
  }
}

// Widens with the widest byte shuffle there is and returns how many pixels
// it did, from the first: none on a processor without one.
std::size_t shuffleWiden(const std::uint8_t* in, std::uint8_t* out,
                         std::size_t count, std::size_t bytes,
                         Widening widening) {
  if (simdLevel() == SimdLevel::none) return 0;
  return widenSsse3(in, out, count, bytes, shufflesOf(widening));
}
#else
std::size_t shuffleWiden(const std::uint8_t*, std::uint8_t*, std::size_t,
                         std::size_t, Widening) {
  return 0;
}
#endif

}  // namespace

Widening wideningOf(std::int32_t bytes, bool greyIsAlpha, bool exchange) {
  if (bytes == 3)
    return exchange ? Widening::colourExchanged : Widening::colour;
  if (bytes == 2) return Widening::luminanceAlpha;
  return greyIsAlpha ? Widening::alpha : Widening::luminance;
}

std::int32_t bytesBeforeWidening(Widening widening) {
  switch (widening) {
    case Widening::colour:
    case Widening::colourExchanged:
      return 3;
    case Widening::luminanceAlpha:
      return 2;
    default:
      return 1;
  }
}

void widenPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 Widening widening) {
  const auto bytes = static_cast<std::size_t>(bytesBeforeWidening(widening));
  // The pixels past the last whole block of 16 first, since they are the
  // last; then the blocks, by shuffles where there are any.
  const std::size_t blocks = count - count % 16;
  widenScalar(in, out, blocks, count, widening);
  if (shuffleWiden(in, out, count, bytes, widening) == 0)
    widenScalar(in, out, 0, blocks, widening);
}

}  // namespace tgaload_detail
