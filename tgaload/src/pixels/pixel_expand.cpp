// Colour-map entries and 16-bit pixels into RGB(A).

#include "pixels/pixel_expand.h"

#include <cstring>

namespace tgaload_detail {
namespace {

// A 5-bit channel widened to 8 bits, the top bits repeated in the low ones
// so that 31 becomes 255.
constexpr std::uint8_t widen5(unsigned v) {
  return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// 5-5-5, blue in the low bits, stored R,G,B (B,G,R with `fileOrder`), and
// with `topBitAlpha` the top bit as a fourth byte, 255 or 0.
void storeFiveFiveFive(const std::uint8_t* in, std::uint8_t* out,
                       bool fileOrder, bool topBitAlpha) {
  const unsigned v = in[0] | in[1] << 8;
  out[fileOrder ? 2 : 0] = widen5(v >> 10 & 31);
  out[1] = widen5(v >> 5 & 31);
  out[fileOrder ? 0 : 2] = widen5(v & 31);
  if (topBitAlpha) out[3] = (v & 0x8000) ? 255 : 0;
}

}  // namespace

void convertColourMap(const std::uint8_t* fileEntries, std::int32_t entryBits,
                      ColourMap& map) {
  const auto fileBytes = static_cast<std::size_t>((entryBits + 7) / 8);
  const auto outBytes = static_cast<std::size_t>(map.bytes);
  for (std::size_t i = 0; i < map.entries; ++i) {
    const std::uint8_t* in = fileEntries + i * fileBytes;
    std::uint8_t* out = map.rgb + i * outBytes;
    if (fileBytes == 2) {
      storeFiveFiveFive(in, out, map.fileOrder, outBytes == 4);
      continue;
    }
    out[0] = in[map.fileOrder ? 0 : 2];
    out[1] = in[1];
    out[2] = in[map.fileOrder ? 2 : 0];
    if (outBytes == 4) out[3] = in[3];
  }
}

bool expandIndices(std::uint8_t* pixels, std::size_t count,
                   std::int32_t indexBytes, const ColourMap& map) {
  const auto outBytes = static_cast<std::size_t>(map.bytes);
  for (std::size_t i = count; i-- > 0;) {
    const std::size_t index =
        indexBytes == 1 ? pixels[i]
                        : (pixels[2 * i] | std::size_t{pixels[2 * i + 1]} << 8);
    const std::size_t entry = index - map.first;
    if (index < map.first || entry >= map.entries) return false;
    std::memcpy(pixels + i * outBytes, map.rgb + entry * outBytes, outBytes);
  }
  return true;
}

void expandSixteenBitPixels(std::uint8_t* pixels, std::size_t count,
                            bool fileOrder, bool topBitAlpha) {
  const std::size_t outBytes = topBitAlpha ? 4 : 3;
  for (std::size_t i = count; i-- > 0;) {
    std::uint8_t in[2] = {pixels[2 * i], pixels[2 * i + 1]};
    storeFiveFiveFive(in, pixels + outBytes * i, fileOrder, topBitAlpha);
  }
}

}  // namespace tgaload_detail
