// Pixels of 1 to 3 bytes widened to 4 in place: a byte shuffle where the
// processor has one, one pixel at a time otherwise.

#ifndef TGALOAD_SRC_PIXELS_PIXEL_WIDEN_H
#define TGALOAD_SRC_PIXELS_PIXEL_WIDEN_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// What each kind of pixel becomes.
enum class Widening {
  colour,           // C0, C1, C2 to C0, C1, C2, 255
  colourExchanged,  // C0, C1, C2 to C2, C1, C0, 255: B,G,R to R,G,B,A
  luminance,        // L to L, L, L, 255
  alpha,            // A to 0, 0, 0, A
  luminanceAlpha,   // L, A to L, L, L, A
};

// The widening of pixels of `bytes` (1 to 3) bytes: 1-byte grey is alpha
// when `greyIsAlpha`, and 3-byte colour has blue and red exchanged when
// `exchange`.
Widening wideningOf(std::int32_t bytes, bool greyIsAlpha, bool exchange);

// The bytes of a pixel before it is widened.
std::int32_t bytesBeforeWidening(Widening widening);

// Widens `count` pixels at `in` to 4 bytes each at `out`, which is `in`
// itself (holding 4 * count bytes) or a buffer that does not overlap it;
// works from the last pixel to the first.
void widenPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 Widening widening);

}  // namespace tgaload_detail

#endif
