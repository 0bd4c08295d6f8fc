// The tests' and benchmarks' decoder of BC1, BC3, BC4 and BC5 blocks, the
// one every encoder is measured through. Interpolated values are rounded to
// the nearest (Direct3D 10's rule): BC1's thirds as (2 a + b + 1) / 3 and its
// half as (a + b + 1) / 2, BC4's sevenths as ((7 - i) a + i b + 3) / 7 and
// fifths as ((5 - i) a + i b + 2) / 5, on endpoints widened to 8 bits by
// repeating their top bits.

#ifndef TGALOAD_TESTS_SUPPORT_BLOCK_DECODER_H
#define TGALOAD_TESTS_SUPPORT_BLOCK_DECODER_H

#include <tgaload/decode.h>

#include <cstdint>
#include <vector>

// The texels of a width x height image of `format` blocks, 4 bytes each,
// rows in the blocks' order: R, G, B, A. BC1 gives alpha 255 (its three-
// colour blocks give black for selector 3, as GL_COMPRESSED_RGB_S3TC_DXT1
// does); BC3's colour is always of four colours; BC4 gives (R, 0, 0, 255)
// and BC5 (R, G, 0, 255).
std::vector<std::uint8_t> decodeBlocks(const std::uint8_t* blocks, int width,
                                       int height, TargaBlockFormat format);

// The peak signal-to-noise ratio in dB of `channels` (a bit mask over
// R, G, B, A: 1, 2, 4, 8) between two RGBA images of `texels` texels;
// 999 when they are equal.
double peakSignalToNoise(const std::uint8_t* a, const std::uint8_t* b,
                         std::size_t texels, unsigned channels);

#endif
