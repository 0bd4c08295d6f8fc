// Colour-mapped and 16-bit pixels expanded to RGB(A) in place.

#ifndef TGALOAD_SRC_PIXELS_PIXEL_EXPAND_H
#define TGALOAD_SRC_PIXELS_PIXEL_EXPAND_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// A colour map turned into OpenGL order (or kept in the file's B,G,R(,A)
// order): `entries` entries of `bytes` (3 or 4) each, the first of them
// standing for index `first`. 16-bit entries of 4 bytes have their top bit
// as alpha, 255 or 0.
struct ColourMap {
  std::uint8_t* rgb;
  std::size_t entries;
  std::size_t first;
  std::int32_t bytes;
  bool fileOrder;
};

// Turns `entries` map entries of `entryBits` (15, 16, 24 or 32) bits, as
// the file holds them, into `map.rgb`.
void convertColourMap(const std::uint8_t* fileEntries, std::int32_t entryBits,
                      ColourMap& map);

// Replaces `count` indices of `indexBytes` (1 or 2) bytes at the start of
// `pixels` by their map entries, working from the end so that each entry
// lands where no index is still to be read. False at an index outside the
// map (the buffer then holds a mix).
bool expandIndices(std::uint8_t* pixels, std::size_t count,
                   std::int32_t indexBytes, const ColourMap& map);

// Replaces `count` 16-bit 5-5-5 pixels at the start of `pixels` by 3-byte
// RGB pixels (B,G,R with `fileOrder`), or with `topBitAlpha` by 4-byte ones
// whose alpha is 255 where the top bit is set and 0 elsewhere, working from
// the end.
void expandSixteenBitPixels(std::uint8_t* pixels, std::size_t count,
                            bool fileOrder, bool topBitAlpha);

}  // namespace tgaload_detail

#endif
