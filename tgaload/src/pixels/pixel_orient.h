// Rows and columns put in OpenGL's order from the file's origin.

#ifndef TGALOAD_SRC_PIXELS_PIXEL_ORIENT_H
#define TGALOAD_SRC_PIXELS_PIXEL_ORIENT_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// Reorders `height` rows of `width` pixels of `bytes` bytes in place so
// that the bottom row comes first (the top row under `topFirst`) and rows
// run left to right, from the image descriptor's origin bits (bit 5: top
// row first, bit 4: right to left).
void orientPixels(std::uint8_t* pixels, std::size_t width, std::size_t height,
                  std::int32_t bytes, std::uint8_t imageDescriptor,
                  bool topFirst);

}  // namespace tgaload_detail

#endif
