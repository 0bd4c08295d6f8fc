// File order to OpenGL order: the blue-red exchange of 3- and 4-byte pixels.

#ifndef TGALOAD_SRC_PIXEL_ORDER_H
#define TGALOAD_SRC_PIXEL_ORDER_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// Turns the whole pixels within `bytes` bytes at `in` from file order into
// OpenGL order at `out` (`in` itself, or a buffer that does not overlap it):
// 3- and 4-byte pixels have blue and red exchanged, others are copied.
// Uses the widest byte shuffle the processor has (chosen at run time).
void convertPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes,
                   std::int32_t bytesPerPixel);

// The same in place.
inline void convertPixels(std::uint8_t* pixels, std::size_t bytes,
                          std::int32_t bytesPerPixel) {
  convertPixels(pixels, pixels, bytes, bytesPerPixel);
}

// `bytes` rounded up to whole pixels, at most `limit`.
inline std::size_t wholePixelsCovering(std::size_t bytes,
                                       std::int32_t bytesPerPixel,
                                       std::size_t limit) {
  const auto pixelSize = static_cast<std::size_t>(bytesPerPixel);
  const std::size_t rounded = (bytes + pixelSize - 1) / pixelSize * pixelSize;
  return rounded < limit ? rounded : limit;
}

// Converts what a read of a `wanted`-byte chunk (whole pixels) delivered:
// the first `arrived` bytes, a last partial pixel included with its missing
// bytes zero. Returns how many bytes were converted.
inline std::size_t convertArrived(std::uint8_t* chunk, std::size_t arrived,
                                  std::size_t wanted,
                                  std::int32_t bytesPerPixel) {
  const std::size_t reached =
      wholePixelsCovering(arrived, bytesPerPixel, wanted);
  convertPixels(chunk, reached, bytesPerPixel);
  return reached;
}

}  // namespace tgaload_detail

#endif
