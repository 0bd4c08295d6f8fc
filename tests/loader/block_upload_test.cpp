// LOAD_BLOCK_COMPRESSED in the context of the executable it runs in
// (compatibility, core profile, forward-compatible): every format the
// decoder gives goes up as the blocks encodeTargaBlocks makes, level 0 and
// every level of the library's chain, read back with
// glGetCompressedTexImage, with its internal format and no OpenGL error;
// greyscale draws as the uncompressed formats draw; the flag wins over the
// other format flags; sRGB takes the sRGB forms, and greyscale in a
// compatibility context stays uncompressed sRGB; a context without the
// entry point gets the upload without the flag; and a file loaded with the
// flag holds the same blocks.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "block_decoder.h"
#include "fixture_files.h"
#include "gl_context.h"
#include "texture_drawing.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

namespace {

struct Picture {
  Bytes pixels;
  TargaImage image{};
};

// A picture of `format` with a smooth ramp and some texture in each byte.
Picture picture(std::uint32_t format, int bytesPerPixel, int width,
                int height) {
  Picture p;
  p.pixels.resize(static_cast<std::size_t>(width) * height * bytesPerPixel);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < bytesPerPixel; ++c) {
        p.pixels[(static_cast<std::size_t>(y) * width + x) * bytesPerPixel +
                 c] = static_cast<std::uint8_t>(x * (3 + c) + y * (5 - c) +
                                                ((x * 7 + y * 3 + c) % 11));
      }
    }
  }
  p.image.width = static_cast<std::int16_t>(width);
  p.image.height = static_cast<std::int16_t>(height);
  p.image.bytesPerPixel = bytesPerPixel;
  p.image.imageSize = static_cast<std::int32_t>(p.pixels.size());
  p.image.format = format;
  p.image.pixels = p.pixels.data();
  return p;
}

struct BlockCase {
  std::uint32_t format;
  int bytesPerPixel;
  TargaBlockFormat block;
  // Internal formats in a compatibility context and in a core-like one,
  // linear and under LOAD_SRGB_FORMATS; 0 where the upload stays
  // uncompressed.
  GLenum compatibility, compatibilitySrgb, coreLike, coreLikeSrgb;
};

const BlockCase blockCases[] = {
    {GL_RGB, 3, TargaBlockFormat::bc1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
     GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
     GL_COMPRESSED_SRGB_S3TC_DXT1_EXT},
    {GL_BGR, 3, TargaBlockFormat::bc1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
     GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
     GL_COMPRESSED_SRGB_S3TC_DXT1_EXT},
    {GL_RGBA, 4, TargaBlockFormat::bc3, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT},
    {GL_BGRA, 4, TargaBlockFormat::bc3, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
     GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT},
    {GL_LUMINANCE, 1, TargaBlockFormat::bc4, GL_COMPRESSED_LUMINANCE_LATC1_EXT,
     0, GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_RED_RGTC1},
    {GL_ALPHA, 1, TargaBlockFormat::bc4, 0, 0, GL_COMPRESSED_RED_RGTC1,
     GL_COMPRESSED_RED_RGTC1},
    {GL_LUMINANCE_ALPHA, 2, TargaBlockFormat::bc5,
     GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT, 0, GL_COMPRESSED_RG_RGTC2,
     GL_COMPRESSED_RG_RGTC2},
};

GLenum expectedFormat(const BlockCase& c, bool srgb) {
  if (coreLikeContext()) return srgb ? c.coreLikeSrgb : c.coreLike;
  return srgb ? c.compatibilitySrgb : c.compatibility;
}

bool grey(const BlockCase& c) {
  return c.format == GL_LUMINANCE || c.format == GL_ALPHA ||
         c.format == GL_LUMINANCE_ALPHA;
}

void expectNoGlError(const char* after) {
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
      << "after " << after;
}

// The blocks the library makes of the picture, thoroughly fitted as a load
// fits them.
Bytes blocksOf(const TargaImage& image, TargaBlockFormat format) {
  Bytes blocks(targaBlockBytes(image.width, image.height, format));
  EXPECT_EQ(encodeTargaBlocks(image, format, blocks.data(), blocks.size(),
                              TargaBlockEffort::thorough),
            TargaStatus::ok);
  return blocks;
}

// Level `level` of the bound texture as OpenGL holds its blocks.
Bytes compressedLevel(GLint level) {
  const GLint size = levelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE);
  Bytes bytes(static_cast<std::size_t>(size > 0 ? size : 0));
  const auto getCompressedTexImage =
      reinterpret_cast<PFNGLGETCOMPRESSEDTEXIMAGEPROC>(
          contextProcAddress("glGetCompressedTexImage"));
  if (getCompressedTexImage && !bytes.empty())
    getCompressedTexImage(GL_TEXTURE_2D, level, bytes.data());
  return bytes;
}

// Uploads `image` under `flags` into a fresh texture, left bound.
GLuint uploadFresh(const TargaImage& image, LoadFlags flags) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  EXPECT_EQ(uploadTargaImage(image, flags), TargaStatus::ok);
  return name;
}

// What a greyscale texture of `c` must draw as: the texels of level 0 as
// the blocks decode (or as stored, uncompressed), read as luminance
// (L, L, L, 1), alpha (0, 0, 0, A) or both (L, L, L, A).
Bytes greyAsDrawn(const BlockCase& c, const TargaImage& image,
                  bool compressed) {
  const std::size_t texels = std::size_t(image.width) * image.height;
  Bytes values(texels * 2);
  if (compressed) {
    const Bytes blocks = blocksOf(image, c.block);
    const Bytes decoded =
        decodeBlocks(blocks.data(), image.width, image.height, c.block);
    for (std::size_t i = 0; i < texels; ++i) {
      values[2 * i] = decoded[4 * i];
      values[2 * i + 1] = decoded[4 * i + 1];
    }
  } else {
    for (std::size_t i = 0; i < texels; ++i) {
      values[2 * i] = image.pixels[i * image.bytesPerPixel];
      if (image.bytesPerPixel == 2) values[2 * i + 1] = image.pixels[2 * i + 1];
    }
  }
  Bytes drawn(texels * 4);
  for (std::size_t i = 0; i < texels; ++i) {
    const std::uint8_t first = values[2 * i];
    const std::uint8_t second = values[2 * i + 1];
    const bool alpha = c.format == GL_ALPHA;
    for (int k = 0; k < 3; ++k) drawn[4 * i + k] = alpha ? 0 : first;
    drawn[4 * i + 3] = alpha                            ? first
                       : c.format == GL_LUMINANCE_ALPHA ? second
                                                        : 255;
  }
  return drawn;
}

// Drawn texels against the expected ones, each channel within `tolerance`:
// Mesa rounds the interpolated values of BC4 and BC5 blocks otherwise than
// the tests' decoder does (to the nearest), by at most 1.
void expectDrawnAs(const Bytes& drawn, const Bytes& expected, int tolerance) {
  ASSERT_EQ(drawn.size(), expected.size());
  int worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const int off = std::abs(int(drawn[i]) - int(expected[i]));
    if (off > worst) worst = off, at = i;
  }
  EXPECT_LE(worst, tolerance)
      << "texel " << at / 4 << ", channel " << at % 4 << ": " << int(drawn[at])
      << " drawn, " << int(expected[at]) << " expected";
}

TEST(BlockUpload, EveryFormatGoesUpAsTheLibrarysBlocks) {
  // The flag wins over the driver's compression and 4-bit formats.
  const LoadFlags flagSets[] = {
      LOAD_BLOCK_COMPRESSED | LOAD_NO_MIPMAPS,
      LOAD_BLOCK_COMPRESSED | LOAD_NO_MIPMAPS | LOAD_COMPRESSED_FORMATS,
      LOAD_BLOCK_COMPRESSED | LOAD_NO_MIPMAPS | LOAD_FOUR_BIT_FORMATS};
  for (const BlockCase& c : blockCases) {
    for (const auto size : {std::array<int, 2>{5, 3}, {64, 36}}) {
      for (LoadFlags flags : flagSets) {
        SCOPED_TRACE(testing::Message() << std::hex << "format 0x" << c.format
                                        << ", flags 0x" << flags << std::dec
                                        << ", " << size[0] << " x " << size[1]);
        const Picture p = picture(c.format, c.bytesPerPixel, size[0], size[1]);
        GLuint name = uploadFresh(p.image, flags);
        expectNoGlError("the upload");
        const GLenum expected = expectedFormat(c, false);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), size[0]);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), size[1]);
        EXPECT_EQ(definedLevels(), 1);
        if (expected != 0) {
          EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT),
                    static_cast<GLint>(expected));
          EXPECT_EQ(compressedLevel(0), blocksOf(p.image, c.block));
        } else {
          EXPECT_EQ(levelParameter(0, GL_TEXTURE_COMPRESSED), GL_FALSE);
        }
        if (grey(c) && flags == flagSets[0]) {
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
          expectDrawnAs(drawnTexels(), greyAsDrawn(c, p.image, expected != 0),
                        expected != 0 ? 1 : 0);
        }
        expectNoGlError("the read-back");
        glDeleteTextures(1, &name);
      }
    }
  }
}

TEST(BlockUpload, EveryLevelOfTheLibrarysChainGoesUpAsBlocks) {
  // Without LOAD_NO_MIPMAPS: the chain buildTargaMipmaps makes (in linear
  // light for the sRGB forms), each level as its blocks.
  for (const BlockCase& c : blockCases) {
    for (const bool srgb : {false, true}) {
      const GLenum expected = expectedFormat(c, srgb);
      if (expected == 0) continue;
      SCOPED_TRACE(testing::Message() << std::hex << "format 0x" << c.format
                                      << (srgb ? ", sRGB" : ""));
      const Picture p = picture(c.format, c.bytesPerPixel, 13, 6);
      GLuint name = uploadFresh(
          p.image, LOAD_BLOCK_COMPRESSED | (srgb ? LOAD_SRGB_FORMATS : 0));
      expectNoGlError("the upload");
      const int count = targaMipmapCount(13, 6);
      ASSERT_EQ(definedLevels(), count + 1);
      EXPECT_EQ(compressedLevel(0), blocksOf(p.image, c.block));
      std::vector<TargaImage> levels(static_cast<std::size_t>(count));
      TargaMipmapOptions options;
      options.linearLight = srgb && !grey(c);
      ASSERT_EQ(buildTargaMipmaps(p.image, levels.data(), count, options),
                TargaStatus::ok);
      for (int level = 1; level <= count; ++level) {
        const TargaImage& expectedLevel = levels[std::size_t(level - 1)];
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT),
                  static_cast<GLint>(expected));
        EXPECT_EQ(compressedLevel(level), blocksOf(expectedLevel, c.block))
            << "level " << level;
      }
      for (TargaImage& level : levels) releaseTargaPixels(level);
      expectNoGlError("the read-back");
      glDeleteTextures(1, &name);
    }
  }
}

TEST(BlockUpload, SrgbTakesTheSrgbBlockForms) {
  for (const BlockCase& c : blockCases) {
    SCOPED_TRACE(testing::Message() << std::hex << "format 0x" << c.format);
    const Picture p = picture(c.format, c.bytesPerPixel, 9, 7);
    GLuint plain = uploadFresh(p.image, LOAD_NO_MIPMAPS | LOAD_SRGB_FORMATS);
    const GLint withoutFlag = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
    GLuint name = uploadFresh(
        p.image, LOAD_BLOCK_COMPRESSED | LOAD_NO_MIPMAPS | LOAD_SRGB_FORMATS);
    expectNoGlError("the upload");
    const GLenum expected = expectedFormat(c, true);
    if (expected != 0) {
      EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT),
                static_cast<GLint>(expected));
      EXPECT_EQ(compressedLevel(0), blocksOf(p.image, c.block));
    } else {
      // sRGB luminance, which has no block form here: as without the flag.
      EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), withoutFlag);
    }
    glDeleteTextures(1, &name);
    glDeleteTextures(1, &plain);
  }
}

// A lookup that offers everything but the compressed upload.
GlProc withoutCompressedUpload(const char* name) {
  if (std::strcmp(name, "glCompressedTexImage2D") == 0) return nullptr;
  return lookupGlProc(name);
}

TEST(BlockUpload, WithoutTheEntryPointTheUploadIsAsWithoutTheFlag) {
  setGlProcLookup(withoutCompressedUpload);
  for (const BlockCase& c : blockCases) {
    SCOPED_TRACE(testing::Message() << std::hex << "format 0x" << c.format);
    const Picture p = picture(c.format, c.bytesPerPixel, 6, 5);
    GLuint plain = uploadFresh(p.image, LOAD_NO_MIPMAPS);
    const GLint expected = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
    const Bytes texels = readTexels(0, GL_RGBA);
    GLuint name = uploadFresh(p.image, LOAD_NO_MIPMAPS | LOAD_BLOCK_COMPRESSED);
    expectNoGlError("the upload");
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), expected);
    EXPECT_EQ(readTexels(0, GL_RGBA), texels);
    glDeleteTextures(1, &name);
    glDeleteTextures(1, &plain);
  }
  setGlProcLookup(nullptr);
}

TEST(BlockUpload, AFileLoadsIntoTheSameBlocks) {
  // 24-bit colour, in the file's order when the pixels go unseen.
  const Picture p = picture(GL_RGB, 3, 13, 10);
  Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 10, 0, 24, 0};
  for (std::size_t i = 0; i < p.pixels.size(); i += 3)
    file.insert(file.end(), {p.pixels[i + 2], p.pixels[i + 1], p.pixels[i]});
  const std::string path = writeFixture("blocks24.tga", file);
  for (LoadFlags free : {LoadFlags{0}, LOAD_FREE_PIXELS}) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    TargaImage image{};
    ASSERT_EQ(loadTargaTexture(path.c_str(), image,
                               free | LOAD_BLOCK_COMPRESSED | LOAD_NO_MIPMAPS),
              1);
    expectNoGlError("the load");
    EXPECT_EQ(compressedLevel(0), blocksOf(p.image, TargaBlockFormat::bc1));
    releaseTargaPixels(image);
    glDeleteTextures(1, &name);
  }
}

}  // namespace
