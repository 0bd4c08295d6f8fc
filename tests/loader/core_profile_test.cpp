// The OpenGL layer in a core-profile context (OpenGL 4.5 core, debug output
// on: core_test_main.cpp fails a test on any error message): internal
// formats, swizzles and complete mipmap chains for the flags, texels read
// back and drawn, the swizzle a texture gets from the latest upload, the
// checkerboard, the helpers, and the entry points that come through the
// replaceable lookup. glGetError is checked after every loader call. The
// tables of load_test.cpp and upload_record_test.cpp run in this executable
// too, against the core-profile checkerboard and formats. The same sources
// make forward_compatible_test, which runs all of them in a forward-compatible
// OpenGL 3.1 context (see core_test_main.cpp).

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "load_expectations.h"
#include "malformed_files.h"
#include "stdout_capture.h"
#include "texture_drawing.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"
#include "upload_fixtures.h"

namespace {

void expectNoGlError(const char* after) {
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
      << "after " << after;
}

// What the texels stand for, and so what a shader sampling them sees.
enum class Reads { rgb, rgba, luminance, alpha, luminanceAlpha };

// Compares what level 0 drew as (4 bytes a texel) with the loaded pixels:
// channels that carry a pixel's value within `tolerance`, the channels the
// format or swizzle fixes (alpha 255, colour 0, grey repeated) exactly.
void expectDrawnAs(const Bytes& drawn, const Bytes& loaded, Reads reads,
                   int tolerance) {
  const int size = reads == Reads::rgb              ? 3
                   : reads == Reads::rgba           ? 4
                   : reads == Reads::luminanceAlpha ? 2
                                                    : 1;
  const std::size_t texels = loaded.size() / size;
  ASSERT_EQ(drawn.size(), texels * 4);
  int wrong = 0;
  for (std::size_t t = 0; t < texels; ++t) {
    const std::uint8_t* in = &loaded[t * size];
    const std::uint8_t* out = &drawn[t * 4];
    const auto within = [tolerance](int a, int b) {
      return std::abs(a - b) <= tolerance;
    };
    bool right = true;
    switch (reads) {
      case Reads::rgb:
        right = within(out[0], in[0]) && within(out[1], in[1]) &&
                within(out[2], in[2]) && out[3] == 255;
        break;
      case Reads::rgba:
        right = within(out[0], in[0]) && within(out[1], in[1]) &&
                within(out[2], in[2]) && within(out[3], in[3]);
        break;
      case Reads::luminance:
        right = within(out[0], in[0]) && out[1] == out[0] && out[2] == out[0] &&
                out[3] == 255;
        break;
      case Reads::alpha:
        right =
            out[0] == 0 && out[1] == 0 && out[2] == 0 && within(out[3], in[0]);
        break;
      case Reads::luminanceAlpha:
        right = within(out[0], in[0]) && out[1] == out[0] && out[2] == out[0] &&
                within(out[3], in[1]);
        break;
    }
    if (!right) {
      if (++wrong <= 3)
        ADD_FAILURE() << "texel " << t << " drew as " << int{out[0]} << ", "
                      << int{out[1]} << ", " << int{out[2]} << ", "
                      << int{out[3]};
    }
  }
  EXPECT_EQ(wrong, 0) << "texels drawn wrong";
}

// Levels 0 to levels - 1 halve down to 1 x 1 with level 0's internal format,
// and nothing lies beyond them.
void expectChain(int width, int height, int levels) {
  EXPECT_EQ(definedLevels(), levels);
  const GLint format = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH),
              std::max(1, width >> level));
    EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT),
              std::max(1, height >> level));
    EXPECT_EQ(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT), format);
  }
  if (levels > 1) {
    EXPECT_EQ(levelParameter(levels - 1, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelParameter(levels - 1, GL_TEXTURE_HEIGHT), 1);
  }
}

constexpr LoadFlags lum = LOAD_GREY_AS_LUMINANCE;
constexpr LoadFlags alpha = LOAD_GREY_AS_ALPHA;
constexpr LoadFlags one = LOAD_NO_MIPMAPS;
constexpr LoadFlags four = LOAD_FOUR_BIT_FORMATS;
constexpr LoadFlags packed = LOAD_COMPRESSED_FORMATS;

// How closely drawn texels follow the pixels: exactly at 8 bits, within
// half a step of 4 bits, and not at all for a lossy compressed format (the
// channels the swizzle fixes are still checked).
constexpr int exact = 0;
constexpr int fourBitStep = 9;
constexpr int anyValue = 255;

struct FormatCase {
  const char* name;
  Kind kind;
  LoadFlags flags;
  GLint internalFormat;  // or `compressed`
  Reads reads;
  int levels;
  int tolerance;
};

// Loads each case into a fresh texture and checks what OpenGL holds: the
// internal format, the swizzle, the chain, the texels read back (plain 8-bit
// formats) and the texels drawn. A mipmapped texture is drawn under the
// default mipmapping filter, so an incomplete chain would draw black; a
// single level gets GL_NEAREST first (through setTextureParameters).
void expectUploads(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture file = fixture(c.kind);
    const GLuint texture = bindFreshTexture();
    TargaImage image{};
    ASSERT_EQ(loadTargaTexture(file.path.c_str(), image, c.flags), 1);
    expectNoGlError("loadTargaTexture");

    expectLevelZeroFormat(c.internalFormat);
    const bool grey = c.reads == Reads::luminance || c.reads == Reads::alpha;
    EXPECT_EQ(textureSwizzle(), c.reads == Reads::luminance ? luminanceSwizzle
                                : c.reads == Reads::alpha   ? alphaSwizzle
                                : c.reads == Reads::luminanceAlpha
                                    ? luminanceAlphaSwizzle
                                    : identitySwizzle);
    expectChain(image.width, image.height, c.levels);
    if (c.internalFormat != compressed && c.tolerance == exact) {
      const GLenum format = grey                               ? GL_RED
                            : c.reads == Reads::luminanceAlpha ? GL_RG
                                                               : image.format;
      EXPECT_EQ(readTexels(0, format), file.loaded);
    }
    if (c.levels == 1) {
      setTextureParameters(GL_NEAREST, GL_NEAREST, GL_MODULATE);
      expectNoGlError("setTextureParameters");
    }
    expectDrawnAs(drawnTexels(), file.loaded, c.reads, c.tolerance);
    releaseTargaPixels(image);
    glDeleteTextures(1, &texture);
  }
}

TEST(CoreProfile, AnErrorMessageFailsTheTest) {
  // The tests below pass only when OpenGL stays silent, so make sure it is
  // heard: fixed-function texturing is refused in a core profile. (Not
  // glGetString(GL_EXTENSIONS): Windows' opengl32 may answer that itself.)
  EXPECT_NONFATAL_FAILURE(glEnable(GL_TEXTURE_2D), "GL_INVALID_ENUM");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
}

TEST(CoreProfile, UploadsFollowTheFlags) {
  ASSERT_TRUE(compressionSupported);
  expectUploads({
      {"RGB, no flag", Kind::rgb, 0, GL_RGB, Reads::rgb, 3, exact},
      {"RGB, one level", Kind::rgb, one, GL_RGB, Reads::rgb, 1, exact},
      {"RGBA, no flag", Kind::rgba, 0, GL_RGBA, Reads::rgba, 3, exact},
      {"RGBA, one level", Kind::rgba, one, GL_RGBA, Reads::rgba, 1, exact},
      {"luminance", Kind::grey, lum, GL_R8, Reads::luminance, 3, exact},
      {"luminance, one level", Kind::grey, lum | one, GL_R8, Reads::luminance,
       1, exact},
      {"alpha", Kind::grey, alpha, GL_R8, Reads::alpha, 3, exact},
      {"alpha, one level", Kind::grey, alpha | one, GL_R8, Reads::alpha, 1,
       exact},
      {"luminance-alpha", Kind::greyAlpha, lum, GL_RG8, Reads::luminanceAlpha,
       3, exact},
      {"luminance-alpha, 4 bits, one level", Kind::greyAlpha,
       alpha | four | one, GL_RG8, Reads::luminanceAlpha, 1, exact},
      {"compressed luminance-alpha", Kind::greyAlpha, lum | packed, compressed,
       Reads::luminanceAlpha, 3, anyValue},
      {"odd size, one level", Kind::oddRgb, one, GL_RGB, Reads::rgb, 1, exact},
      {"odd size, mipmaps at the image's own size", Kind::oddRgb, 0, GL_RGB,
       Reads::rgb, 2, exact},
      {"unknown bits ignored", Kind::rgb, 0x68000000 | 0x2 | 0x4 | 0x20, GL_RGB,
       Reads::rgb, 3, exact},
      {"RGB4", Kind::rgb, four, GL_RGB4, Reads::rgb, 3, fourBitStep},
      {"RGBA4", Kind::rgba, four | one, GL_RGBA4, Reads::rgba, 1, fourBitStep},
      // No one-channel format of 4 bits in a core profile: 8 bits stay.
      {"luminance, 4 bits", Kind::grey, lum | four, GL_R8, Reads::luminance, 3,
       exact},
      {"alpha, 4 bits", Kind::grey, alpha | four | one, GL_R8, Reads::alpha, 1,
       exact},
      {"compressed RGB", Kind::rgb, packed, compressed, Reads::rgb, 3,
       anyValue},
      {"compressed RGBA", Kind::rgba, packed | one, compressed, Reads::rgba, 1,
       anyValue},
      {"compressed luminance", Kind::grey, lum | packed, compressed,
       Reads::luminance, 3, anyValue},
      {"compressed alpha", Kind::grey, alpha | packed | one, compressed,
       Reads::alpha, 1, anyValue},
      {"compressed wins over 4 bits, RGB", Kind::rgb, packed | four, compressed,
       Reads::rgb, 3, anyValue},
      {"compressed wins over 4 bits, RGBA", Kind::rgba, packed | four | one,
       compressed, Reads::rgba, 1, anyValue},
      {"compressed wins over 4 bits, alpha", Kind::grey, alpha | packed | four,
       compressed, Reads::alpha, 3, anyValue},
  });
}

// What sampling an sRGB-encoded byte gives, as a byte.
int srgbToLiwithin(int value) {
  const double c = value / 255.0;
  const double linear =
      c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  return static_cast<int>(std::lround(linear * 255.0));
}

TEST(CoreProfile, SrgbColourDrawsDecodedAndGreyscaleAsStored) {
  struct Case {
    const char* name;
    Kind kind;
    LoadFlags flags;
    bool decoded;  // drawn through the sRGB curve
  };
  const Case cases[] = {
      {"RGB", Kind::rgb, LOAD_SRGB_FORMATS, true},
      {"RGBA, one level", Kind::rgba, LOAD_SRGB_FORMATS | one, true},
      {"luminance stays linear", Kind::grey, LOAD_SRGB_FORMATS | lum, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture file = fixture(c.kind);
    const GLuint texture = bindFreshTexture();
    TargaImage image{};
    ASSERT_EQ(
        loadTargaTexture(file.path.c_str(), image, c.flags | LOAD_FREE_PIXELS),
        1);
    expectNoGlError("loadTargaTexture");
    setTextureParameters(GL_NEAREST, GL_NEAREST, GL_MODULATE);
    const Bytes drawn = drawnTexels();
    const int size = c.kind == Kind::rgb ? 3 : c.kind == Kind::rgba ? 4 : 1;
    ASSERT_EQ(drawn.size(), file.loaded.size() / size * 4);
    for (std::size_t t = 0; t < drawn.size() / 4; ++t) {
      SCOPED_TRACE("texel " + std::to_string(t));
      for (int channel = 0; channel < 3; ++channel) {
        const int stored = file.loaded[t * size + (size == 1 ? 0 : channel)];
        const int expected = c.decoded ? srgbToLiwithin(stored) : stored;
        EXPECT_NEAR(drawn[t * 4 + channel], expected, 1);
      }
      // Alpha is linear in every format.
      EXPECT_EQ(drawn[t * 4 + 3], size == 4 ? file.loaded[t * size + 3] : 255);
    }
    glDeleteTextures(1, &texture);
  }
}

TEST(CoreProfile, WithoutCompressionTheCompressedFlagFallsBack) {
  // A core profile always has compression, so only a probe in another
  // (compatibility) context of the process could clear the flag; clear it
  // here instead.
  compressionSupported = false;
  expectUploads({
      {"RGB", Kind::rgb, packed, GL_RGB, Reads::rgb, 3, exact},
      {"RGB, 4 bits", Kind::rgb, packed | four, GL_RGB4, Reads::rgb, 3,
       fourBitStep},
      {"RGBA, 4 bits", Kind::rgba, packed | four | one, GL_RGBA4, Reads::rgba,
       1, fourBitStep},
      {"luminance", Kind::grey, lum | packed, GL_R8, Reads::luminance, 3,
       exact},
      {"alpha, 4 bits", Kind::grey, alpha | packed | four, GL_R8, Reads::alpha,
       3, exact},
  });
  probeCompressionSupport();  // asks nothing in a core profile
  expectNoGlError("probeCompressionSupport");
  EXPECT_FALSE(compressionSupported);
}

TEST(CoreProfile, AnEmptyImageRaisesNoError) {
  const Fixture file = fixture(Kind::empty);
  TargaImage image{};
  const GLuint texture = bindMarkerTexture();
  ASSERT_EQ(loadTargaTexture(file.path.c_str(), image, LOAD_FREE_PIXELS), 1);
  expectNoGlError("loadTargaTexture, mipmaps");
  EXPECT_TRUE(holdsMarker());  // as GLU does: nothing uploaded
  ASSERT_EQ(loadTargaTexture(file.path.c_str(), image, LOAD_FREE_PIXELS | one),
            1);
  expectNoGlError("loadTargaTexture, one level");
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 0);
  glDeleteTextures(1, &texture);
}

// The checkerboard's 128 x 128 grey pixels: black where bit 4 of row XOR
// column is set, white elsewhere.
Bytes checkerPixels() {
  Bytes pixels(128 * 128);
  for (int row = 0; row < 128; ++row) {
    for (int column = 0; column < 128; ++column)
      pixels[row * 128 + column] = ((row ^ column) & 16) ? 0 : 255;
  }
  return pixels;
}

TEST(CoreProfile, EveryRefusalLeavesTheCheckerboardDrawingInGrey) {
  // The malformed files the table refuses, and a missing file; the refusals
  // of load_test.cpp, which runs in this executable too, check the rest.
  struct Refusal {
    std::string path;
    LoadFlags flags;
    std::string message;
  };
  std::vector<Refusal> refusals = {
      {fixturePath("absent.tga"), 0, "File not found"}};
  int index = 0;
  for (const MalformedFile& c : malformedFiles()) {
    if (c.refusal)
      refusals.push_back(
          {writeFixture("refused-in-core" + std::to_string(index++) + ".tga",
                        c.bytes),
           c.flags, c.refusal});
  }
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.path);
    const GLuint texture = bindMarkerTexture();
    TargaImage image{};
    const CapturedLoad load = loadCapturingStdout(r.path, image, r.flags);
    expectNoGlError("loadTargaImage");
    expectRefusedWithCheckerboard(load, image, r.path, r.message);
    setTextureParameters(GL_NEAREST, GL_NEAREST, GL_MODULATE);
    expectDrawnAs(drawnTexels(), checkerPixels(), Reads::luminance, exact);
    glDeleteTextures(1, &texture);
  }
}

// A step of a texture's history: a file loaded with flags, or a refused load
// (a missing file), which leaves the checkerboard.
struct Step {
  Kind kind;
  LoadFlags flags;
  bool refused;
};

constexpr Step refusedLoad = {Kind::rgb, 0, true};

TEST(CoreProfile, TheSwizzleFollowsTheLatestUpload) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Reads reads;  // how the last step draws
  };
  const Case cases[] = {
      {"checkerboard", {refusedLoad}, Reads::luminance},
      {"luminance, then RGB",
       {{Kind::grey, lum, false}, {Kind::rgb, 0, false}},
       Reads::rgb},
      {"alpha, then RGBA",
       {{Kind::grey, alpha, false}, {Kind::rgba, one, false}},
       Reads::rgba},
      {"checkerboard, then RGB",
       {refusedLoad, {Kind::rgb, 0, false}},
       Reads::rgb},
      {"checkerboard, then alpha",
       {refusedLoad, {Kind::grey, alpha | one, false}},
       Reads::alpha},
      {"alpha, then the checkerboard",
       {{Kind::grey, alpha, false}, refusedLoad},
       Reads::luminance},
      {"RGB, then luminance",
       {{Kind::rgb, 0, false}, {Kind::grey, lum, false}},
       Reads::luminance},
      {"luminance, then compressed RGB",
       {{Kind::grey, lum, false}, {Kind::rgb, packed, false}},
       Reads::rgb},
  };
  const std::string missing = fixturePath("absent.tga");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    Bytes loaded;
    for (const Step& step : c.steps) {
      TargaImage image{};
      const Fixture file = fixture(step.kind);
      beginStdoutCapture();
      const int result =
          loadTargaTexture(step.refused ? missing.c_str() : file.path.c_str(),
                           image, step.flags | LOAD_FREE_PIXELS);
      endStdoutCapture();
      expectNoGlError("loadTargaTexture");
      EXPECT_EQ(result, step.refused ? 0 : 1);
      if (step.refused) {
        loaded = checkerPixels();
      } else {
        loaded = file.loaded;
      }
    }
    // Level 0 alone may be incomplete under the default filter.
    setTextureParameters(GL_NEAREST, GL_NEAREST, GL_MODULATE);
    expectNoGlError("setTextureParameters");
    const bool lossy = c.steps.back().flags & packed;
    expectDrawnAs(drawnTexels(), loaded, c.reads, lossy ? anyValue : exact);
    glDeleteTextures(1, &texture);
  }
}

TEST(CoreProfile, CreateTargaTextureAndSetTextureParameters) {
  const Fixture grey = fixture(Kind::grey);
  const GLuint name = createTargaTexture(grey.path.c_str(), lum);
  expectNoGlError("createTargaTexture");
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), name);
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
  expectChain(4, 2, 3);
  EXPECT_EQ(readTexels(0, GL_RED), grey.loaded);
  EXPECT_EQ(textureSwizzle(), luminanceSwizzle);

  const std::string missing = fixturePath("absent.tga");
  beginStdoutCapture();
  const GLuint fallback = createTargaTexture(missing.c_str(), 0);
  EXPECT_EQ(endStdoutCapture(), "File not found - " + missing + "\n");
  expectNoGlError("createTargaTexture of a missing file");
  EXPECT_NE(fallback, name);
  EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
  EXPECT_EQ(textureSwizzle(), luminanceSwizzle);

  // The filters are set; the environment mode, which a core profile lacks,
  // is passed over without an error, whatever it is.
  for (const GLenum envMode : {GLenum{GL_MODULATE}, GLenum{GL_REPLACE}, 0u}) {
    setTextureParameters(GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST, envMode);
    expectNoGlError("setTextureParameters");
    GLint minFilter = 0;
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
  }
  const GLuint textures[] = {name, fallback};
  glDeleteTextures(2, textures);
}

TEST(CoreProfile, TheLoaderLeavesTheCallersAlignment) {
  // Rows of 12 bytes suit an alignment of 4; the loader must leave it so.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const Fixture file = fixture(Kind::rgb);
  const GLuint texture = bindMarkerTexture();
  TargaImage image{};
  ASSERT_EQ(loadTargaTexture(file.path.c_str(), image, LOAD_FREE_PIXELS), 1);
  expectNoGlError("loadTargaTexture");
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4);
  EXPECT_EQ(readTexels(0, GL_RGB), file.loaded);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDeleteTextures(1, &texture);
}

// A lookup that records the names asked for and answers through the
// platform's, except for one name it withholds.
std::vector<std::string> lookedUp;
const char* withheld = nullptr;

GlProc recordingLookup(const char* name) {
  lookedUp.emplace_back(name);
  if (withheld && std::strcmp(name, withheld) == 0) return nullptr;
  return lookupGlProc(name);
}

TEST(CoreProfile, NewerEntryPointsComeThroughTheReplaceableLookup) {
  const Fixture file = fixture(Kind::grey);
  struct Case {
    const char* name;
    const char* withheld;
    int levels;
  };
  const Case cases[] = {
      {"offered: the chain is generated", nullptr, 3},
      {"withheld: level 0 alone", "glGenerateMipmap", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookedUp.clear();
    withheld = c.withheld;
    setGlProcLookup(recordingLookup);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    TargaImage image{};
    ASSERT_EQ(
        loadTargaTexture(file.path.c_str(), image, alpha | LOAD_FREE_PIXELS),
        1);
    expectNoGlError("loadTargaTexture");
    setGlProcLookup(nullptr);
    // The probe asks nothing in a core-like context; the upload asks for
    // glGenerateMipmap first. OpenGL 3.3 and later have swizzles without a
    // look at the extension list; before, the list is read through
    // glGetStringi.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    std::vector<std::string> expected = {"glGenerateMipmap"};
    if (major * 10 + minor < 33) expected.emplace_back("glGetStringi");
    EXPECT_EQ(lookedUp, expected);
    expectChain(4, 2, c.levels);
    EXPECT_EQ(textureSwizzle(), alphaSwizzle);
    glDeleteTextures(1, &texture);
  }
}

TEST(CoreProfile, ThePlatformLookupReadsTheCoreExtensionList) {
  const auto getStringi = reinterpret_cast<const GLubyte* (*)(GLenum, GLuint)>(
      lookupGlProc("glGetStringi"));
  expectNoGlError("lookupGlProc");
  ASSERT_NE(getStringi, nullptr);
  EXPECT_NE(lookupGlProc("glGenerateMipmap"), nullptr);
  expectNoGlError("lookupGlProc");

  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  bool listed = false;
  for (GLint index = 0; index < count; ++index) {
    const auto* name = reinterpret_cast<const char*>(
        getStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
    listed = listed || std::strcmp(name, "GL_ARB_texture_compression") == 0;
  }
  // The probe's names count as offered only with the extension, which a
  // core profile need not list (Mesa's does not).
  for (const char* name :
       {"glCompressedTexImage2DARB", "glGetCompressedTexImageARB"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lookupGlProc(name) != nullptr, listed);
    expectNoGlError("lookupGlProc");
  }
}

}  // namespace
