/*
 * Unpacks 4x4 block-compressed texels into 8-bit RGBA and measures how far two such images differ.
 * decodeBlocks walks the blocks row by row, fills a 16-texel scratch array through the colour and
 * channel decoders, and copies out the part inside the image. Nothing is shared between calls.
 */
#include "block_decoder.h"

#include <cmath>
#include <cstddef>

namespace {

// Repeats the top bits in the low ones so the full range is reached: 31 gives 248 | 7 = 255, and 0
// stays 0.
int expand5(int q) { return (q << 3) | (q >> 2); }
int expand6(int q) { return (q << 2) | (q >> 4); }

void decodeColour(const std::uint8_t* block, bool fourAlways,
                  std::uint8_t texels[16][4]) {
  const int c0 = block[0] | (block[1] << 8);
  const int c1 = block[2] | (block[3] << 8);
  int palette[4][3];
  const int a[3] = {expand5(c0 >> 11), expand6((c0 >> 5) & 63),
                    expand5(c0 & 31)};
  const int b[3] = {expand5(c1 >> 11), expand6((c1 >> 5) & 63),
                    expand5(c1 & 31)};
  for (int c = 0; c < 3; ++c) {
    palette[0][c] = a[c];
    palette[1][c] = b[c];
    // The order of the endpoints picks the palette: c0 <= c1 gives one midpoint and black, unless
    // fourAlways overrides it. Alpha is not written here, so that black stays opaque in bc1.
    if (c0 > c1 || fourAlways) {
      palette[2][c] = (2 * a[c] + b[c] + 1) / 3;
      palette[3][c] = (a[c] + 2 * b[c] + 1) / 3;
    } else {
      palette[2][c] = (a[c] + b[c] + 1) / 2;
      palette[3][c] = 0;
    }
  }
  // Two bits per texel, the first texel lowest. The last byte is widened first, since shifting an
  // int by 24 could reach its sign bit.
  const std::uint32_t selectors = block[4] | (block[5] << 8) |
                                  (block[6] << 16) |
                                  (std::uint32_t{block[7]} << 24);
  for (int i = 0; i < 16; ++i) {
    const int code = (selectors >> (2 * i)) & 3;
    for (int c = 0; c < 3; ++c)
      texels[i][c] = static_cast<std::uint8_t>(palette[code][c]);
  }
}

void decodeChannel(const std::uint8_t* block, int channel,
                   std::uint8_t texels[16][4]) {
  const int r0 = block[0];
  const int r1 = block[1];
  int palette[8] = {r0, r1};
  // Equal endpoints take the second branch. With r0 = 70 and r1 = 0, entry 2 is (6 * 70 + 3) / 7 =
  // 60.
  if (r0 > r1) {
    for (int i = 1; i < 7; ++i)
      palette[i + 1] = ((7 - i) * r0 + i * r1 + 3) / 7;
  } else {
    for (int i = 1; i < 5; ++i)
      palette[i + 1] = ((5 - i) * r0 + i * r1 + 2) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  // Needs 64 bits: 16 codes of 3 bits take 48.
  std::uint64_t selectors = 0;
  for (int i = 0; i < 6; ++i)
    selectors |= std::uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i)
    texels[i][channel] =
        static_cast<std::uint8_t>(palette[(selectors >> (3 * i)) & 7]);
}

}  // namespace

// `blocks` must hold a whole block for every partly covered 4x4 cell: a 5x5 bc1 image reads 4
// blocks, 32 bytes.
std::vector<std::uint8_t> decodeBlocks(const std::uint8_t* blocks, int width,
                                       int height, TargaBlockFormat format) {
  std::vector<std::uint8_t> image(std::size_t(width) * height * 4);
  for (int row = 0; row < height; row += 4) {
    for (int column = 0; column < width; column += 4) {
      std::uint8_t texels[16][4] = {};
      // Channels a format does not carry keep these defaults: 0 for colour, 255 for alpha.
      for (auto& texel : texels) texel[3] = 255;
      switch (format) {
        case TargaBlockFormat::bc1:
          decodeColour(blocks, false, texels);
          blocks += 8;
          break;
        case TargaBlockFormat::bc3:
          decodeChannel(blocks, 3, texels);
          decodeColour(blocks + 8, true, texels);
          blocks += 16;
          break;
        case TargaBlockFormat::bc4:
          decodeChannel(blocks, 0, texels);
          blocks += 8;
          break;
        case TargaBlockFormat::bc5:
          decodeChannel(blocks, 0, texels);
          decodeChannel(blocks + 8, 1, texels);
          blocks += 16;
          break;
      }
      for (int y = 0; y < 4 && row + y < height; ++y) {
        for (int x = 0; x < 4 && column + x < width; ++x) {
          std::uint8_t* to =
              &image[(std::size_t(row + y) * width + column + x) * 4];
          for (int c = 0; c < 4; ++c) to[c] = texels[4 * y + x][c];
        }
      }
    }
  }
  return image;
}

// Bit c of `channels` selects channel c, and the mean is over selected samples only. A difference
// of 1 everywhere gives about 48.1 dB.
double peakSignalToNoise(const std::uint8_t* a, const std::uint8_t* b,
                         std::size_t texels, unsigned channels) {
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < texels; ++i) {
    for (int c = 0; c < 4; ++c) {
      if (!(channels & (1u << c))) continue;
      const double d = double(a[4 * i + c]) - double(b[4 * i + c]);
      sum += d * d;
      ++count;
    }
  }
  // Identical input or no samples would divide by zero below, so 999 stands for no measurable
  // error.
  if (sum == 0 || count == 0) return 999;
  return 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}
