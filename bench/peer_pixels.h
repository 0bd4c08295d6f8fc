// Turns a peer library's decoded buffer into the pixel check's layout (top
// row first, R,G,B(,A), rows packed), whatever its row order, row padding
// and channel order.

#ifndef TGALOAD_BENCH_PEER_PIXELS_H
#define TGALOAD_BENCH_PEER_PIXELS_H

#include <cstddef>
#include <cstdint>

#include "peer.h"

// Where a library keeps its pixels.
struct PixelLayout {
  const std::uint8_t* topRow;  // first byte of the image's top row
  std::ptrdiff_t rowStep;      // bytes from a row to the one below it
  int width;
  int height;
  int channels;  // bytes per pixel: 3 or 4
  // The byte of each channel within a pixel; alpha is used with 4 channels.
  int red;
  int green;
  int blue;
  int alpha;
};

// Copies the pixels into `image` in its layout.
void copyUpright(const PixelLayout& layout, PeerImage& image);

#endif  // TGALOAD_BENCH_PEER_PIXELS_H
