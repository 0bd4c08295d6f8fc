// Expectations for a failed load's fallback: the record describing the
// 128 x 128 checkerboard, and the checkerboard at level 0 of the bound
// texture.

#ifndef TGALOAD_TESTS_CHECKERBOARD_EXPECTATIONS_H
#define TGALOAD_TESTS_CHECKERBOARD_EXPECTATIONS_H

#include "tgaload/tgaload.h"

// imageType 3, 128 x 128, depth 8, 1 byte a pixel, 16384 bytes, pixels null.
void expectCheckerRecord(const TargaImage& image);

// The bound texture: level 0 alone, GL_LUMINANCE4, 128 x 128, white (255)
// and black (0) squares of 16 x 16 with white at both ends of the diagonal.
// In a core-profile context: GL_R8 with the luminance swizzle instead.
void expectCheckerTexture();

#endif  // TGALOAD_TESTS_CHECKERBOARD_EXPECTATIONS_H
