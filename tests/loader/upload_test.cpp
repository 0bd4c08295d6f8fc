// Uploads as OpenGL holds them afterwards, in a context that offers texture
// compression: internal formats and mipmap levels for the flags, texels of
// the plain formats, what loadTargaTexture and createTargaTexture do with the
// texture and the pixel buffer, and the filters and environment mode that
// setTextureParameters sets.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "checkerboard_expectations.h"
#include "fixture_files.h"
#include "load_expectations.h"
#include "stdout_capture.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"
#include "upload_fixtures.h"

namespace {

// Runs the loader's entry points against a live OpenGL context and reads the outcome back through
// GL queries instead of trusting return values alone. Each test walks a table or a single refused
// path: bind a fresh or a marker texture, make the call, query whatever is bound, then delete the
// textures. The queries look at the current GL_TEXTURE_2D binding, so the order of binds decides
// which texture a check is about. Expected texels come from the fixture's own `loaded` bytes,
// which serve for the texture and for the record's pixel buffer alike.
struct FormatCase {
  const char* name;
  Kind kind;
  LoadFlags flags;
  GLint internalFormat;  // or `compressed`
  // Zero skips the read-back, as the rows with 4-bit or compressed formats do: such storage need
  // not give back the exact bytes.
  GLenum readFormat;     // for the texel read-back of plain formats, or 0
  int levels;
};

constexpr LoadFlags lum = LOAD_GREY_AS_LUMINANCE;
constexpr LoadFlags alpha = LOAD_GREY_AS_ALPHA;
constexpr LoadFlags one = LOAD_NO_MIPMAPS;
constexpr LoadFlags four = LOAD_FOUR_BIT_FORMATS;
constexpr LoadFlags packed = LOAD_COMPRESSED_FORMATS;

TEST(Upload, InternalFormatAndLevelsFollowTheFlags) {
  // Stops the test at once, since the rows that expect `compressed` mean nothing where the driver
  // lacks the extension.
  ASSERT_TRUE(compressionSupported);
  const FormatCase cases[] = {
      {"RGB, no flag", Kind::rgb, 0, GL_RGB, GL_RGB, 3},
      {"RGB, one level", Kind::rgb, one, GL_RGB, GL_RGB, 1},
      {"RGBA, no flag", Kind::rgba, 0, GL_RGBA, GL_RGBA, 3},
      {"RGBA, one level", Kind::rgba, one, GL_RGBA, GL_RGBA, 1},
      {"luminance", Kind::grey, lum, GL_LUMINANCE, GL_LUMINANCE, 3},
      {"luminance, one level", Kind::grey, lum | one, GL_LUMINANCE,
       GL_LUMINANCE, 1},
      {"alpha", Kind::grey, alpha, GL_ALPHA, GL_ALPHA, 3},
      {"alpha, one level", Kind::grey, alpha | one, GL_ALPHA, GL_ALPHA, 1},
      {"luminance-alpha", Kind::greyAlpha, lum, GL_LUMINANCE_ALPHA,
       GL_LUMINANCE_ALPHA, 3},
      {"luminance-alpha from the alpha flag, one level", Kind::greyAlpha,
       alpha | one, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 1},
      {"odd width, one level", Kind::oddRgb, one, GL_RGB, GL_RGB, 1},
      {"unknown bits ignored", Kind::rgb, 0x68000000 | 0x2 | 0x4 | 0x20, GL_RGB,
       GL_RGB, 3},
      {"RGB4", Kind::rgb, four, GL_RGB4, 0, 3},
      {"RGBA4", Kind::rgba, four | one, GL_RGBA4, 0, 1},
      {"LUMINANCE4", Kind::grey, lum | four, GL_LUMINANCE4, 0, 3},
      {"ALPHA4", Kind::grey, alpha | four | one, GL_ALPHA4, 0, 1},
      {"LUMINANCE4_ALPHA4", Kind::greyAlpha, lum | four, GL_LUMINANCE4_ALPHA4,
       0, 3},
      {"compressed RGB", Kind::rgb, packed, compressed, 0, 3},
      {"compressed RGBA", Kind::rgba, packed | one, compressed, 0, 1},
      {"compressed luminance", Kind::grey, lum | packed, compressed, 0, 3},
      {"compressed luminance-alpha", Kind::greyAlpha, lum | packed | four,
       compressed, 0, 3},
      {"compressed wins over 4 bits, RGB", Kind::rgb, packed | four, compressed,
       0, 3},
      {"compressed wins over 4 bits, RGBA", Kind::rgba, packed | four | one,
       compressed, 0, 1},
      // Mesa has no compressed alpha format: GL_COMPRESSED_ALPHA_ARB comes
      // back as plain GL_ALPHA. With the 4-bit flag beside it, GL_ALPHA
      // (not GL_ALPHA4) shows that the compressed request won.
      {"compressed alpha", Kind::grey, alpha | packed, GL_ALPHA, 0, 3},
      {"compressed wins over 4 bits, alpha", Kind::grey, alpha | packed | four,
       GL_ALPHA, 0, 3},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture file = fixture(c.kind);
    // A new texture for each row, so that levels left by an earlier row cannot be counted by
    // definedLevels.
    const GLuint texture = bindFreshTexture();
    TargaImage image{};
    ASSERT_EQ(loadTargaTexture(file.path.c_str(), image, c.flags), 1);

    expectLevelZeroFormat(c.internalFormat);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), image.width);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), image.height);
    EXPECT_EQ(definedLevels(), c.levels);
    if (c.levels > 1) {  // the chain ends at 1 x 1
      // Each level halves the one before, rounding down but not below 1, so three levels mean a
      // longer side of 4 to 7: 5 goes to 2 and then to 1.
      EXPECT_EQ(levelParameter(c.levels - 1, GL_TEXTURE_WIDTH), 1);
      EXPECT_EQ(levelParameter(c.levels - 1, GL_TEXTURE_HEIGHT), 1);
    } else {
      // GL reports a width of 0 for a level that was never defined.
      EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 0);
    }
    if (c.readFormat) {
      // Rows of three-byte pixels with an odd width have an odd byte count, 5 pixels giving 15
      // bytes. An upload that assumed GL's default four-byte row alignment would go astray from
      // the second row on.
      EXPECT_EQ(readTexels(0, c.readFormat), file.loaded);
    }
    ASSERT_NE(image.pixels, nullptr);  // kept: no LOAD_FREE_PIXELS
    EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), file.loaded);
    releaseTargaPixels(image);
    glDeleteTextures(1, &texture);
  }
}

// Crosses the two flags, upload or not and release or not, for both pixel kinds, and checks the
// texture and the buffer separately, because neither flag may change the other's effect.
TEST(Upload, LoadTargaTextureUploadsAndReleasesAsTheFlagsSay) {
  struct Case {
    const char* name;
    LoadFlags flags;
    bool uploaded;
    bool kept;
  };
  const Case cases[] = {
      {"no flag: uploaded, buffer kept", 0, true, true},
      {"free pixels: uploaded, buffer released", LOAD_FREE_PIXELS, true, false},
      {"no upload: texture untouched, buffer kept", LOAD_NO_UPLOAD, false,
       true},
      {"no upload, free pixels: loaded and released",
       LOAD_NO_UPLOAD | LOAD_FREE_PIXELS, false, false},
  };
  // Released pixels are uploaded in the file's order: the texture and the
  // record must not show it.
  for (const auto& [kind, format] :
       {std::pair{Kind::rgb, GL_RGB}, std::pair{Kind::rgba, GL_RGBA}}) {
    const Fixture file = fixture(kind);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (kind == Kind::rgb ? ", RGB" : ", RGBA"));
      // Known contents go in first: an upload has to replace them, and LOAD_NO_UPLOAD has to leave
      // them, which an empty texture could not show.
      const GLuint texture = bindMarkerTexture();
      TargaImage image{};
      expectLoadedSilently(capturingStdout(
          [&] { return loadTargaTexture(file.path.c_str(), image, c.flags); }));
      // Checked in all four cases, so the record must still name its format after its pixels have
      // been released.
      EXPECT_EQ(image.format, static_cast<std::uint32_t>(format));
      if (c.uploaded) {
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), format);
        EXPECT_EQ(readTexels(0, format), file.loaded);
      } else {
        EXPECT_TRUE(holdsMarker());
      }
      if (c.kept) {
        // Fatal on null, because the next check builds a range from this pointer.
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize),
                  file.loaded);
        releaseTargaPixels(image);
      } else {
        EXPECT_EQ(image.pixels, nullptr);
        releaseTargaPixels(image);  // harmless after LOAD_FREE_PIXELS
      }
      glDeleteTextures(1, &texture);
    }
  }
}

TEST(Upload, LoadTargaTextureOfAMissingFileReturnsZeroWithTheCheckerboard) {
  const std::string path = fixturePath("absent.tga");
  const GLuint texture = bindMarkerTexture();
  TargaImage image{};
  // Combines flags against uploading, for releasing and for 4 bits, so the refusal is checked with
  // all of them set at once.
  const auto load = [&] {
    return loadTargaTexture(path.c_str(), image,
                            LOAD_NO_UPLOAD | LOAD_FREE_PIXELS | four);
  };
  expectRefusedWithCheckerboard(capturingStdout(load), image, path,
                                "File not found");
  glDeleteTextures(1, &texture);
}

TEST(Upload, CreateTargaTextureMakesAFreshTextureAndAlwaysUploads) {
  struct Case {
    const char* name;
    LoadFlags flags;
    GLint internalFormat;
    int levels;
  };
  const Case cases[] = {
      {"no upload is ignored", LOAD_NO_UPLOAD, GL_RGB, 3},
      {"one level of 4 bits", LOAD_NO_MIPMAPS | four, GL_RGB4, 1},
      {"free pixels changes nothing", LOAD_FREE_PIXELS | LOAD_NO_UPLOAD, GL_RGB,
       3},
  };
  const Fixture file = fixture(Kind::rgb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Left bound during the call, so that an upload into the current texture instead of a new one
    // would destroy the marker and be seen below.
    const GLuint marker = bindMarkerTexture();
    beginStdoutCapture();
    const GLuint name = createTargaTexture(file.path.c_str(), c.flags);
    EXPECT_EQ(endStdoutCapture(), "");
    // Zero is GL's default texture, never a name that glGenTextures hands out.
    EXPECT_NE(name, 0u);
    EXPECT_NE(name, marker);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The new texture must be left bound; the level and texel queries that follow depend on it.
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
    EXPECT_EQ(definedLevels(), c.levels);
    // Only the GL_RGB rows are compared byte for byte; the GL_RGB4 row may come back rounded.
    if (c.internalFormat == GL_RGB) {
      EXPECT_EQ(readTexels(0, GL_RGB), file.loaded);
    }
    // Bound again because holdsMarker takes no name and must look at the marker, not at the new
    // texture.
    glBindTexture(GL_TEXTURE_2D, marker);
    EXPECT_TRUE(holdsMarker());
    const GLuint textures[] = {marker, name};
    glDeleteTextures(2, textures);
  }
}

TEST(Upload, CreateTargaTextureOfAMissingFileHoldsTheCheckerboard) {
  const std::string path = fixturePath("absent.tga");
  const GLuint marker = bindMarkerTexture();
  beginStdoutCapture();
  const GLuint name = createTargaTexture(path.c_str(), LOAD_NO_MIPMAPS);
  EXPECT_EQ(endStdoutCapture(), "File not found - " + path + "\n");
  EXPECT_NE(name, 0u);
  EXPECT_NE(name, marker);
  // True only once a name has been bound: one merely generated is not yet a texture object.
  EXPECT_TRUE(glIsTexture(name));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), name);
  // Has to come before the marker is bound again, while the new texture is still current.
  expectCheckerTexture();
  glBindTexture(GL_TEXTURE_2D, marker);
  EXPECT_TRUE(holdsMarker());
  const GLuint textures[] = {marker, name};
  glDeleteTextures(2, textures);
}

TEST(Upload, SetTextureParametersSetsFiltersAndTheEnvironmentMode) {
  struct Case {
    GLint minFilter;
    GLint magFilter;
    GLenum envMode;
  };
  // The last row's filters equal GL's defaults for a new texture, so the earlier rows are what
  // show that the filters are really set.
  const Case cases[] = {
      {GL_LINEAR, GL_NEAREST, GL_MODULATE},
      {GL_NEAREST, GL_LINEAR, GL_REPLACE},
      {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, GL_DECAL},
      {GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, GL_BLEND},
      {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_ADD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.envMode);
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    setTextureParameters(c.minFilter, c.magFilter, c.envMode);
    // Zero is none of the values in the table, so a query that wrote nothing would fail the
    // checks.
    GLint minFilter = 0;
    GLint magFilter = 0;
    GLint envMode = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(minFilter, c.minFilter);
    EXPECT_EQ(magFilter, c.magFilter);
    EXPECT_EQ(envMode, static_cast<GLint>(c.envMode));

    // The filters belong to the bound texture, the mode to the unit.
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    // GL's initial minifying filter: the second texture never had its parameters set, so it must
    // not show the first one's.
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(envMode, static_cast<GLint>(c.envMode));
    glDeleteTextures(2, textures);
  }
}

}  // namespace
