// Reordering a peer's pixels for the check.

#include "peer_pixels.h"

// Steps from the top row down by a signed row step and picks each pixel's bytes through a table of
// offsets, so a bottom-up or padded buffer needs no separate path.
void copyUpright(const PixelLayout& layout, PeerImage& image) {
  image.width = layout.width;
  image.height = layout.height;
  image.channels = layout.channels;
  image.pixels.resize(static_cast<std::size_t>(layout.width) * layout.height *
                      layout.channels);
  const int order[] = {layout.red, layout.green, layout.blue, layout.alpha};
  std::uint8_t* out = image.pixels.data();
  for (int y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = layout.topRow + y * layout.rowStep;
    for (int x = 0; x < layout.width; ++x) {
      const std::uint8_t* pixel =
          row + static_cast<std::ptrdiff_t>(x) * layout.channels;
      // Blue-first bytes use offsets 2, 1, 0; three channels never reach the alpha entry.
      for (int c = 0; c < layout.channels; ++c) *out++ = pixel[order[c]];
    }
  }
}
