// Run-length packets for one row of pixels.

#ifndef TGALOAD_SRC_ENCODE_RLE_PACK_H
#define TGALOAD_SRC_ENCODE_RLE_PACK_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// The most bytes packRow writes for a row: the row as raw packets of 128
// pixels, each with its header byte. No packing it chooses is longer.
inline std::size_t packedRowBound(std::int32_t width,
                                  std::int32_t bytesPerPixel) {
  const auto pixels = static_cast<std::size_t>(width);
  return pixels * static_cast<std::size_t>(bytesPerPixel) +
         (pixels + 127) / 128;
}

// Packs the `width` pixels at `row` (`bytesPerPixel` of 1 to 4 bytes each)
// into packets at `out`, which has room for packedRowBound bytes, and
// returns the end of what it wrote. With `exchange`, 3- and 4-byte pixels
// have their first and third bytes exchanged on the way. Packets never run
// past the row. A run of equal pixels becomes a run packet (128 pixels at
// most each) where that is not longer than keeping it in the raw packet
// around it; a run of one pixel left over stays raw.
std::uint8_t* packRow(const std::uint8_t* row, std::int32_t width,
                      std::int32_t bytesPerPixel, bool exchange,
                      std::uint8_t* out);

}  // namespace tgaload_detail

#endif
