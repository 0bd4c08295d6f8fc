/*
 * Checks what a failed load leaves in the caller's record and, separately, in the bound texture,
 * whose expected format depends on the kind of context.
 */
#include "checkerboard_expectations.h"

#include <gtest/gtest.h>

#include "texture_queries.h"

void expectCheckerRecord(const TargaImage& image) {
  EXPECT_EQ(image.imageType, 3);
  EXPECT_EQ(image.width, 128);
  EXPECT_EQ(image.height, 128);
  EXPECT_EQ(image.pixelDepth, 8);
  EXPECT_EQ(image.bytesPerPixel, 1);
  EXPECT_EQ(image.imageSize, 16384);
  EXPECT_EQ(image.pixels, nullptr);
}

void expectCheckerTexture() {
  const bool core = coreLikeContext();
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT),
            core ? GL_R8 : GL_LUMINANCE4);
  // GL_R8 alone would sample as shades of red; the swizzle makes it grey.
  if (core) {
    EXPECT_EQ(textureSwizzle(), luminanceSwizzle);
  }
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 128);
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), 128);
  EXPECT_EQ(definedLevels(), 1);

  const Bytes texels = readTexels(0, core ? GL_RED : GL_LUMINANCE);
  // Fatal, because the indexing below would overrun a shorter buffer; it returns from this
  // function only, not from the calling test.
  ASSERT_EQ(texels.size(), 16384u);
  // Index 16 * 128 + 16 is row 16, column 16: 16 ^ 16 = 0, so white. Column 0 of that row gives
  // 16, so black.
  for (const int white : {0, 15, 16383, 16 * 128 + 16})
    EXPECT_EQ(texels[white], 255) << "texel " << white;
  for (const int black : {16, 127, 16 * 128})
    EXPECT_EQ(texels[black], 0) << "texel " << black;
  // Every texel, against the rule: black where bit 4 of row XOR column is set.
  int wrong = 0;
  for (int row = 0; row < 128; ++row) {
    for (int column = 0; column < 128; ++column) {
      const int expected = ((row ^ column) & 16) ? 0 : 255;
      if (texels[row * 128 + column] != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "texels off the checkerboard pattern";
}
