// One mipmap level from the one before it with the exact box filter: each
// output pixel the area-weighted mean of the source pixels its footprint
// covers, colour optionally in linear light and weighted by alpha.

#ifndef TGALOAD_SRC_MIPMAPS_BOX_FILTER_H
#define TGALOAD_SRC_MIPMAPS_BOX_FILTER_H

#include <cstdint>

namespace tgaload_detail {

// The pixels of one level: rows of `width` pixels of `channels` bytes with
// no gap.
struct LevelPixels {
  std::uint8_t* pixels;
  std::int32_t width;
  std::int32_t height;
};

// How the channels of a pixel are filtered.
struct ChannelRoles {
  std::int32_t channels;    // bytes a pixel, 1 to 4
  std::int32_t alphaIndex;  // the alpha byte, or -1; every other is colour
  bool linearLight;         // colour through the sRGB curve both ways
  bool alphaWeighted;       // colour weighted by alpha (with an alpha byte)
};

// The side below `side` in a chain: half of it, rounded down, and at
// least 1.
constexpr std::int32_t halvedSide(std::int32_t side) {
  return side > 1 ? side / 2 : 1;
}

// Floats of scratch filterLevel needs for a source `width` pixels wide.
constexpr std::int64_t filterScratchFloats(std::int32_t width,
                                           std::int32_t channels) {
  return std::int64_t{width} * channels;
}

// Fills `out` (halvedSide of each side of `source`) from `source`; `scratch`
// holds filterScratchFloats floats.
void filterLevel(const LevelPixels& source, const LevelPixels& out,
                 const ChannelRoles& roles, float* scratch);

}  // namespace tgaload_detail

#endif
