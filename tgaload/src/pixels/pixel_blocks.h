// Vector kernels of the mipmap box filter: 2 x 2 blocks of RGBA pixels
// (alpha last) to one pixel each, colour weighted by alpha and averaged as
// stored.

#ifndef TGALOAD_SRC_PIXELS_PIXEL_BLOCKS_H
#define TGALOAD_SRC_PIXELS_PIXEL_BLOCKS_H

#include <cstdint>

namespace tgaload_detail {

// Fills output pixels from the start of `out` from the blocks of rows `top`
// and `bottom` (2 * count pixels each): alpha the rounded mean of the four,
// colour sum(a * c) / sum(a) rounded, or the rounded plain mean where all
// four are transparent. Returns how many it did, from 0 (a processor
// without the vector level) to `count`; the caller does the rest.
std::int32_t weightedBlocksRgba(const std::uint8_t* top,
                                const std::uint8_t* bottom, std::uint8_t* out,
                                std::int32_t count);

}  // namespace tgaload_detail

#endif
