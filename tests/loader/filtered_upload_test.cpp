// LOAD_FILTERED_MIPMAPS, in the context of the executable it runs in
// (compatibility, core profile, forward-compatible): every level read back
// with glGetTexImage, at its exact size and holding what buildTargaMipmaps
// builds, for every format and internal-format flag; sRGB textures filtered
// in linear light; a later load into the same name, of another size; and
// no texture parameter changed.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

#include "texture_queries.h"
#include "tgaload/tgaload.h"
#include "upload_fixtures.h"

namespace {

// The format a level of `format` reads back in: as uploaded, or in a
// core-like context greyscale from the red (and green) channels.
GLenum readFormat(std::uint32_t format) {
  if (!coreLikeContext()) return format;
  if (format == GL_LUMINANCE_ALPHA) return GL_RG;
  if (format == GL_LUMINANCE || format == GL_ALPHA) return GL_RED;
  return format;
}

// The levels below the record as the library builds them.
std::vector<Bytes> expectedLevels(const TargaImage& image, bool linearLight) {
  const int count = targaMipmapCount(image.width, image.height);
  std::vector<TargaImage> levels(static_cast<std::size_t>(count));
  TargaMipmapOptions options;
  options.linearLight = linearLight;
  EXPECT_EQ(buildTargaMipmaps(image, levels.data(), count, options),
            TargaStatus::ok);
  std::vector<Bytes> pixels;
  for (TargaImage& level : levels) {
    pixels.emplace_back(level.pixels, level.pixels + level.imageSize);
    releaseTargaPixels(level);
  }
  return pixels;
}

// Every level of the bound texture: its size and, where `exact`, its
// texels.
void expectChain(const TargaImage& image, bool linearLight, bool exact) {
  const int count = targaMipmapCount(image.width, image.height);
  EXPECT_GE(definedLevels(), count + 1);
  const std::vector<Bytes> expected = expectedLevels(image, linearLight);
  for (int level = 0; level <= count; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH),
              std::max(1, image.width >> level));
    EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT),
              std::max(1, image.height >> level));
    if (!exact) continue;
    const Bytes texels = readTexels(level, readFormat(image.format));
    if (level == 0)
      EXPECT_EQ(texels, Bytes(image.pixels, image.pixels + image.imageSize));
    else
      EXPECT_EQ(texels, expected[static_cast<std::size_t>(level - 1)]);
  }
}

constexpr LoadFlags filtered = LOAD_FILTERED_MIPMAPS;

TEST(FilteredMipmaps, EveryLevelAtItsExactSizeForEveryFormatAndFlag) {
  const bool core = coreLikeContext();
  struct Case {
    const char* name;
    std::uint32_t format;
    int bytesPerPixel;
    LoadFlags flags;
    bool exact;  // texels as stored (not 4-bit or compressed)
  };
  const Case cases[] = {
      {"RGB", GL_RGB, 3, 0, true},
      {"BGR", GL_BGR, 3, 0, true},
      {"RGBA", GL_RGBA, 4, 0, true},
      {"BGRA", GL_BGRA, 4, 0, true},
      {"luminance", GL_LUMINANCE, 1, 0, true},
      {"alpha", GL_ALPHA, 1, 0, true},
      {"luminance-alpha", GL_LUMINANCE_ALPHA, 2, 0, true},
      {"winning over exact mipmaps", GL_RGBA, 4, LOAD_EXACT_MIPMAPS, true},
      {"4 bits", GL_RGBA, 4, LOAD_FOUR_BIT_FORMATS, false},
      {"compressed", GL_RGB, 3, LOAD_COMPRESSED_FORMATS, false},
      {"sRGB", GL_RGBA, 4, LOAD_SRGB_FORMATS, true},
      {"sRGB luminance", GL_LUMINANCE, 1, LOAD_SRGB_FORMATS, true},
      {"sRGB compressed", GL_BGR, 3,
       LOAD_SRGB_FORMATS | LOAD_COMPRESSED_FORMATS, false},
  };
  // Odd sides (three taps), a side that reaches 1 first, and 1 x N.
  const int sides[][2] = {{7, 5}, {12, 3}, {1, 6}};
  for (const Case& c : cases) {
    for (const auto& side : sides) {
      SCOPED_TRACE(testing::Message()
                   << c.name << ", " << side[0] << " x " << side[1]);
      bindFreshTexture();
      const Record r = record(c.format, c.bytesPerPixel, side[0], side[1]);
      ASSERT_EQ(uploadTargaImage(r.image, filtered | c.flags), TargaStatus::ok);
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      // Linear light where the texture is sRGB: colour, and greyscale
      // only where the context has an sRGB luminance format.
      const bool srgb = (c.flags & LOAD_SRGB_FORMATS) && c.format != GL_ALPHA &&
                        !(core && c.bytesPerPixel < 3);
      expectChain(r.image, srgb, c.exact);
      GLint texture = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      const auto name = static_cast<GLuint>(texture);
      glDeleteTextures(1, &name);
    }
  }
}

TEST(FilteredMipmaps, StripesInAnSrgbTextureAverageInLinearLight) {
  // Black and white columns: 188 in linear light where GLU's 128 is wrong.
  Record stripes = record(GL_RGB, 3, 8, 8);
  for (std::size_t i = 0; i < stripes.pixels.size(); ++i)
    stripes.pixels[i] = (i / 3) % 2 ? 255 : 0;
  bindFreshTexture();
  ASSERT_EQ(uploadTargaImage(stripes.image, filtered | LOAD_SRGB_FORMATS),
            TargaStatus::ok);
  expectLevelZeroFormat(GL_SRGB8);
  for (int level = 1; level <= 3; ++level)
    for (const std::uint8_t texel : readTexels(level, GL_RGB))
      ASSERT_EQ(texel, 188) << "level " << level;
}

TEST(FilteredMipmaps, ALaterLoadIntoTheSameNameTakesItsOwnSizes) {
  const GLuint name = bindFreshTexture();
  const Record large = record(GL_RGBA, 4, 16, 8);
  const Record small = record(GL_RGB, 3, 5, 3);
  ASSERT_EQ(uploadTargaImage(large.image, filtered), TargaStatus::ok);
  ASSERT_EQ(uploadTargaImage(small.image, filtered), TargaStatus::ok);
  expectChain(small.image, false, true);
  // And back to the larger one, over a chain GLU or the driver made.
  ASSERT_EQ(uploadTargaImage(small.image, 0), TargaStatus::ok);
  ASSERT_EQ(uploadTargaImage(large.image, filtered), TargaStatus::ok);
  expectChain(large.image, false, true);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &name);
}

TEST(FilteredMipmaps, LoadsThatReleaseUnseenPixelsFilterThemInFileOrder) {
  // loadTargaTexture and createTargaTexture hand the file's B,G,R(,A) to
  // the upload when the pixels are released unseen: the chain of those
  // must read back as the chain of the loaded image.
  for (const Kind kind : {Kind::oddRgb, Kind::rgba}) {
    const Fixture file = fixture(kind);
    const int pixelSize = kind == Kind::rgba ? 4 : 3;
    Record loaded =
        record(pixelSize == 4 ? GL_RGBA : GL_RGB, pixelSize,
               kind == Kind::rgba ? 4 : 3, kind == Kind::rgba ? 2 : 3);
    loaded.pixels = file.loaded;
    loaded.image.pixels = loaded.pixels.data();
    const GLuint previous = bindFreshTexture();
    TargaImage image{};
    ASSERT_EQ(
        loadTargaTexture(file.path.c_str(), image, LOAD_FREE_PIXELS | filtered),
        1);
    expectChain(loaded.image, false, true);
    const GLuint created = createTargaTexture(file.path.c_str(), filtered);
    expectChain(loaded.image, false, true);
    glDeleteTextures(1, &created);
    glDeleteTextures(1, &previous);
  }
}

TEST(FilteredMipmaps, NoTextureParameterChanges) {
  const GLuint name = bindFreshTexture();
  const GLenum parameters[] = {GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL,
                               GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER,
                               GL_TEXTURE_WRAP_S,     GL_TEXTURE_WRAP_T};
  std::vector<GLint> before;
  for (const GLenum parameter : parameters) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    before.push_back(value);
  }
  const Record r = record(GL_RGB, 3, 9, 4);
  ASSERT_EQ(uploadTargaImage(r.image, filtered), TargaStatus::ok);
  for (std::size_t i = 0; i < before.size(); ++i) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &value);
    EXPECT_EQ(value, before[i]) << "parameter 0x" << std::hex << parameters[i];
  }
  glDeleteTextures(1, &name);
}

TEST(FilteredMipmaps, NoMipmapsWinsAndAnEmptyImageUploadsNothing) {
  const GLuint name = bindFreshTexture();
  const Record r = record(GL_RGB, 3, 6, 6);
  ASSERT_EQ(uploadTargaImage(r.image, filtered | LOAD_NO_MIPMAPS),
            TargaStatus::ok);
  EXPECT_EQ(definedLevels(), 1);
  Record empty = record(GL_RGB, 3, 0, 4);
  empty.image.pixels = r.image.pixels;  // a buffer, of no pixels
  ASSERT_EQ(uploadTargaImage(empty.image, filtered), TargaStatus::ok);
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 6);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &name);
}

}  // namespace
