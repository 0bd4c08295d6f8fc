// The alpha channel made to mean opacity, as the file declares it.

#ifndef TGALOAD_SRC_PIXELS_PIXEL_ALPHA_H
#define TGALOAD_SRC_PIXELS_PIXEL_ALPHA_H

#include <cstddef>
#include <cstdint>

#include "tgaload/decode.h"

namespace tgaload_detail {

// The alpha channel a decoded image may carry in its last byte.
enum class AlphaChannel : std::uint8_t {
  none,
  bytes,   // 8 bits a pixel: 32-bit colour and map entries, 2-byte grey
  topBit,  // a 16-bit pixel's or map entry's top bit, expanded to 255 or 0
};

// Makes the alpha channel of `count` pixels of `bytes` bytes (alpha last)
// mean what `kind` declares; undeclared, a channel of bytes is opacity
// unless 0 at every pixel, a top bit only when the descriptor gives one
// alpha bit (bits 0-3 of `descriptor`) and it is not 0 at every pixel. A
// channel that is not opacity becomes 255 everywhere; a top-bit one is
// dropped instead, the pixels packed to `bytes` - 1 bytes, unless
// `keepFour`. Returns the bytes of a pixel afterwards.
std::int32_t settleAlpha(std::uint8_t* pixels, std::size_t count,
                         std::int32_t bytes, AlphaChannel channel,
                         TargaAlphaKind kind, std::uint8_t descriptor,
                         bool keepFour);

}  // namespace tgaload_detail

#endif
