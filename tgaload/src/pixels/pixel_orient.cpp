// Flipping rows and mirroring columns in place.

#include "pixels/pixel_orient.h"

#include <algorithm>

namespace tgaload_detail {

// Swaps rows end for end when the descriptor's row order differs from the one wanted, then
// separately reverses the pixels of each row stored right to left.
void orientPixels(std::uint8_t* pixels, std::size_t width, std::size_t height,
                  std::int32_t bytes, std::uint8_t imageDescriptor,
                  bool topFirst) {
  const auto pixelBytes = static_cast<std::size_t>(bytes);
  const std::size_t rowBytes = width * pixelBytes;
  const bool storedTopFirst = (imageDescriptor & 0x20) != 0;
  if (storedTopFirst != topFirst) {
    // `bottom` is one past the lower row, so heights 0 and 1 swap nothing; of 5 rows, 0 and 4,
    // then 1 and 3 trade places.
    for (std::size_t top = 0, bottom = height; top + 1 < bottom;
         ++top, --bottom) {
      std::uint8_t* upper = pixels + top * rowBytes;
      std::swap_ranges(upper, upper + rowBytes,
                       pixels + (bottom - 1) * rowBytes);
    }
  }
  if (imageDescriptor & 0x10) {
    for (std::size_t row = 0; row < height; ++row) {
      std::uint8_t* line = pixels + row * rowBytes;
      for (std::size_t left = 0, right = width; left + 1 < right;
           ++left, --right) {
        std::uint8_t* a = line + left * pixelBytes;
        // Swapping whole pixels keeps each one's channel order.
        std::swap_ranges(a, a + pixelBytes, line + (right - 1) * pixelBytes);
      }
    }
  }
}

}  // namespace tgaload_detail
