// Alpha-test coverage kept down a chain: each level's alpha scaled so that
// the share of its pixels above a reference matches level 0's.

#ifndef TGALOAD_SRC_MIPMAPS_ALPHA_COVERAGE_H
#define TGALOAD_SRC_MIPMAPS_ALPHA_COVERAGE_H

#include <cstdint>

namespace tgaload_detail {

// The alpha bytes of a level: `count` pixels of `stride` bytes, alpha the
// first byte of each (the caller offsets `alpha`).
struct AlphaBytes {
  std::uint8_t* alpha;
  std::int64_t count;
  std::int32_t stride;
};

// How many of the pixels have alpha above `reference`.
std::int64_t countAbove(const AlphaBytes& bytes, int reference);

// Scales the level's alpha by the factor (clamped to 255, rounded) that
// brings the number of pixels above `reference` (0 to 254) nearest to
// `share` of them; a level already there is left as it is.
void keepCoverage(const AlphaBytes& bytes, int reference, double share);

}  // namespace tgaload_detail

#endif
