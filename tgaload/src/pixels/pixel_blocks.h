// Vector kernels of the mipmap box filter: 2 x 2 blocks of RGBA pixels
// (alpha last) to one pixel each, colour weighted by alpha, as stored or in
// linear light; RGB and RGBA blocks averaged as stored, and RGB in linear
// light.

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

// The rounded mean of each 2 x 2 block of RGB or RGBA pixels (`channels` 3
// or 4), every channel alike. Returns how many it did, as
// weightedBlocksRgba.
std::int32_t meanBlocks(const std::uint8_t* top, const std::uint8_t* bottom,
                        std::uint8_t* out, std::int32_t count,
                        std::int32_t channels);

// The sRGB curve's tables, as the mipmap filter keeps them: 256 linear
// values of the bytes; the 256 midpoints between neighbouring bytes (the
// last infinite); and for each of `startSteps` equal steps of linear
// light, the byte nearest the step's start, from which one comparison with
// the midpoints gives the nearest byte. The first two also as byte
// planes (plane k: byte k, from the least significant, of each of the 256
// floats), for lookups by byte permutes.
struct CurveTables {
  const float* toLinear;
  const float* thresholds;
  const std::int32_t* start;
  std::int32_t startSteps;
  const std::uint8_t (*toLinearPlanes)[256];
  const std::uint8_t (*thresholdPlanes)[256];
};

// As weightedBlocksRgba, colour in linear light, for RGBA (`channels` 4,
// alpha last) or RGB (3, no alpha, `weighted` false): decoded by `curves`,
// averaged (weighted by alpha when `weighted`), encoded to the nearest
// byte. Rounds as the scalar filter does, bit for bit.
std::int32_t linearBlocks(const std::uint8_t* top, const std::uint8_t* bottom,
                          std::uint8_t* out, std::int32_t count,
                          std::int32_t channels, bool weighted,
                          const CurveTables& curves);

}  // namespace tgaload_detail

#endif
