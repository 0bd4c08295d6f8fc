// File order to OpenGL order: the blue-red exchange of 3- and 4-byte pixels.

#ifndef TGALOAD_SRC_PIXEL_ORDER_H
#define TGALOAD_SRC_PIXEL_ORDER_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// Turns the whole pixels within `bytes` bytes from file order into OpenGL
// order: 3- and 4-byte pixels have blue and red exchanged, others stay.
// Uses the widest byte shuffle the processor has (chosen at run time).
void convertPixels(std::uint8_t* pixels, std::size_t bytes,
                   std::int32_t bytesPerPixel);

}  // namespace tgaload_detail

#endif
