// uploadTargaImage on records built by hand, in the context of the
// executable it runs in (compatibility, core profile, forward-compatible):
// every format the decoder gives, with mipmaps and as one level, read back
// from OpenGL, sRGB formats among them, and with exact mipmaps; the records it
// refuses, which upload nothing; every upload path under a caller's unpack
// state that would misread the pixels; and the one-call paths with decode
// options and with images too large for a texture.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "checkerboard_expectations.h"
#include "fixture_files.h"
#include "gl_context.h"
#include "stdout_capture.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"
#include "upload_fixtures.h"

namespace {

// The pixels with bytes 0 and 2 of each exchanged.
Bytes swapRedAndBlue(Bytes pixels, int bytesPerPixel) {
  for (std::size_t i = 0; i + 2 < pixels.size(); i += bytesPerPixel)
    std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// glGetError returns a recorded error and clears it, so an error from setting up the case shows
// here as well as one from the upload.
void expectNoGlError() {
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Short names for the tables below. In the first test `one` also decides the expected level count:
// 1 with it, the full chain without.
constexpr LoadFlags one = LOAD_NO_MIPMAPS;
constexpr LoadFlags four = LOAD_FOUR_BIT_FORMATS;
constexpr LoadFlags packed = LOAD_COMPRESSED_FORMATS;

TEST(UploadRecord, EveryFormatUploadsAsTheFlagsSay) {
  ASSERT_TRUE(compressionSupported);
  const bool core = coreLikeContext();
  constexpr LoadFlags srgb = LOAD_SRGB_FORMATS;
  struct Case {
    const char* name;
    std::uint32_t format;
    int bytesPerPixel;
    LoadFlags flags;
    GLint compatibilityFormat;  // internal format, or `compressed`
    GLint coreFormat;
    std::array<GLint, 4> swizzle;  // in a core-like context
  };
  // Core profiles have no luminance or alpha formats: the expected uncompressed storage there is
  // GL_R8 or GL_RG8, and a swizzle on the texture puts the channels where shaders look for them.
  // The two format columns differ only in grey and alpha rows; colour rows expect the same in both
  // kinds of context.
  const Case cases[] = {
      {"luminance", GL_LUMINANCE, 1, 0, GL_LUMINANCE, GL_R8, luminanceSwizzle},
      {"alpha", GL_ALPHA, 1, one, GL_ALPHA, GL_R8, alphaSwizzle},
      {"luminance-alpha", GL_LUMINANCE_ALPHA, 2, 0, GL_LUMINANCE_ALPHA, GL_RG8,
       luminanceAlphaSwizzle},
      {"luminance-alpha, one level", GL_LUMINANCE_ALPHA, 2, one,
       GL_LUMINANCE_ALPHA, GL_RG8, luminanceAlphaSwizzle},
      {"luminance-alpha, 4 bits", GL_LUMINANCE_ALPHA, 2, four,
       GL_LUMINANCE4_ALPHA4, GL_RG8, luminanceAlphaSwizzle},
      {"luminance-alpha, compressed", GL_LUMINANCE_ALPHA, 2, packed | one,
       compressed, compressed, luminanceAlphaSwizzle},
      {"RGB", GL_RGB, 3, one, GL_RGB, GL_RGB, identitySwizzle},
      {"BGR", GL_BGR, 3, 0, GL_RGB, GL_RGB, identitySwizzle},
      {"BGR, one level", GL_BGR, 3, one, GL_RGB, GL_RGB, identitySwizzle},
      {"BGR, 4 bits", GL_BGR, 3, four | one, GL_RGB4, GL_RGB4, identitySwizzle},
      {"BGR, compressed", GL_BGR, 3, packed, compressed, compressed,
       identitySwizzle},
      {"RGBA", GL_RGBA, 4, 0, GL_RGBA, GL_RGBA, identitySwizzle},
      {"BGRA", GL_BGRA, 4, 0, GL_RGBA, GL_RGBA, identitySwizzle},
      {"BGRA, one level", GL_BGRA, 4, one, GL_RGBA, GL_RGBA, identitySwizzle},
      {"BGRA, 4 bits", GL_BGRA, 4, four, GL_RGBA4, GL_RGBA4, identitySwizzle},
      {"BGRA, compressed", GL_BGRA, 4, packed | one, compressed, compressed,
       identitySwizzle},
      {"sRGB RGB", GL_RGB, 3, srgb, GL_SRGB8, GL_SRGB8, identitySwizzle},
      {"sRGB BGR, one level", GL_BGR, 3, srgb | one, GL_SRGB8, GL_SRGB8,
       identitySwizzle},
      {"sRGB RGBA", GL_RGBA, 4, srgb, GL_SRGB8_ALPHA8, GL_SRGB8_ALPHA8,
       identitySwizzle},
      {"sRGB BGRA, one level", GL_BGRA, 4, srgb | one, GL_SRGB8_ALPHA8,
       GL_SRGB8_ALPHA8, identitySwizzle},
      {"sRGB wins over 4 bits", GL_RGB, 3, srgb | four, GL_SRGB8, GL_SRGB8,
       identitySwizzle},
      {"sRGB luminance: linear in core", GL_LUMINANCE, 1, srgb, GL_SLUMINANCE8,
       GL_R8, luminanceSwizzle},
      {"sRGB luminance-alpha: linear in core", GL_LUMINANCE_ALPHA, 2,
       srgb | one, GL_SLUMINANCE8_ALPHA8, GL_RG8, luminanceAlphaSwizzle},
      {"sRGB grey stays uncompressed", GL_LUMINANCE_ALPHA, 2, srgb | packed,
       GL_SLUMINANCE8_ALPHA8, compressed, luminanceAlphaSwizzle},
      {"sRGB: alpha has none", GL_ALPHA, 1, srgb, GL_ALPHA, GL_R8,
       alphaSwizzle},
      {"sRGB: alpha has none, 4 bits", GL_ALPHA, 1, srgb | four | one,
       GL_ALPHA4, GL_R8, alphaSwizzle},
      {"sRGB compressed RGB", GL_RGB, 3, srgb | packed, compressed, compressed,
       identitySwizzle},
      {"sRGB compressed BGRA", GL_BGRA, 4, srgb | packed | four, compressed,
       compressed, identitySwizzle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 4 x 2 is a power of two each way, so GLU has nothing to rescale and both kinds of context
    // should hold the same sizes: 4 x 2, 2 x 1 and 1 x 1, the 3 levels expected below without
    // `one`.
    Record r = record(c.format, c.bytesPerPixel, 4, 2);
    const GLuint texture = bindFreshTexture();
    EXPECT_EQ(uploadTargaImage(r.image, c.flags), TargaStatus::ok);
    expectNoGlError();
    const GLint internalFormat = core ? c.coreFormat : c.compatibilityFormat;
    expectLevelZeroFormat(internalFormat);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(definedLevels(), (c.flags & one) ? 1 : 3);
    if (core) {
      EXPECT_EQ(textureSwizzle(), c.swizzle);
    }
    // `internalFormat` is only the expectation and may be the marker `compressed`; the range check
    // needs the format OpenGL really stored. The four sRGB S3TC formats have consecutive numbers,
    // so the two ends bound them.
    const GLint stored = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
    if ((c.flags & srgb) && internalFormat == compressed &&
        c.bytesPerPixel >= 3) {
      // Mesa answers with an sRGB S3TC format.
      EXPECT_TRUE(stored >= GL_COMPRESSED_SRGB_S3TC_DXT1_EXT &&
                  stored <= GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT)
          << std::hex << "0x" << stored;
    }
    // Plain formats, sRGB ones among them (converted only when sampled),
    // read back exactly; colour as RGB(A), so that the exchanged bytes of
    // GL_BGR and GL_BGRA show.
    const bool plain =
        internalFormat != compressed &&
        (!(c.flags & four) || (c.flags & srgb && c.bytesPerPixel >= 3));
    // sRGB wins over `four` for colour, so such a row still reads back exactly. Grey and alpha
    // rows with `four` are left out, in core too, although 8-bit storage is expected there.
    if (plain) {
      const bool bgr = c.format == GL_BGR || c.format == GL_BGRA;
      // The order of the choices matters: blue-first formats are settled first, then a
      // compatibility context takes the record's own format, and core replaces luminance-alpha by
      // GL_RG and luminance or alpha by GL_RED, the channels that hold their bytes. The last
      // choice is left for GL_RGB and GL_RGBA in core.
      const GLenum read = bgr && c.bytesPerPixel == 3 ? GL_RGB
                          : bgr                       ? GL_RGBA
                          : !core                     ? c.format
                          : c.bytesPerPixel == 2      ? GL_RG
                          : c.bytesPerPixel == 1      ? GL_RED
                                                      : c.format;
      EXPECT_EQ(readTexels(0, read),
                bgr ? swapRedAndBlue(r.pixels, c.bytesPerPixel) : r.pixels);
    }
    glDeleteTextures(1, &texture);
  }
}

TEST(UploadRecord, ARecordThatDoesNotDescribeItsPixelsUploadsNothing) {
  struct Case {
    const char* name;
    Record record;
  };
  std::vector<Case> cases;
  // Takes the record by value, changes its description and moves it into the list. The move hands
  // over the pixel buffer, so `image.pixels` still points at it.
  const auto add = [&cases](const char* name, Record r, auto change) {
    change(r.image);
    cases.push_back({name, std::move(r)});
  };
  const auto rgb = [] { return record(GL_RGB, 3, 4, 2); };
  add("no pixels", rgb(), [](TargaImage& i) { i.pixels = nullptr; });
  // 4 x 2 pixels of 3 bytes take 24 bytes; the record claims 23 here and 21 in the next case.
  add("a byte short", rgb(), [](TargaImage& i) { --i.imageSize; });
  add("a pixel short", rgb(), [](TargaImage& i) { i.imageSize -= 3; });
  // 3 rows need 36 bytes and, in the next case, 5 pixels a row need 30, against the 24 there are;
  // accepting either would read past the buffer.
  add("a row more", rgb(), [](TargaImage& i) { ++i.height; });
  add("a wider row", rgb(), [](TargaImage& i) { i.width = 5; });
  // -4 times -2 times 3 is 24, the record's own size, so a check of the product alone would accept
  // it: the sides have to be checked one by one.
  add("negative sides", rgb(), [](TargaImage& i) {
    i.width = -4;
    i.height = -2;
  });
  // Here the product, -4 times 2 times 3, equals the negative size of -24, so comparing the two is
  // not enough either.
  add("negative size", rgb(), [](TargaImage& i) {
    i.width = -4;
    i.imageSize = -24;
  });
  // From here on size and sides agree, as in 32 bytes for 4 x 2 pixels of 4 bytes; what is wrong
  // is the pairing of format and pixel size.
  add("RGB of 4 bytes", record(GL_RGB, 4, 4, 2), [](TargaImage&) {});
  add("RGBA of 3 bytes", record(GL_RGBA, 3, 4, 2), [](TargaImage&) {});
  add("BGRA of 3 bytes", record(GL_BGRA, 3, 4, 2), [](TargaImage&) {});
  add("BGR of 4 bytes", record(GL_BGR, 4, 4, 2), [](TargaImage&) {});
  add("luminance of 2 bytes", record(GL_LUMINANCE, 2, 4, 2),
      [](TargaImage&) {});
  add("alpha of 3 bytes", record(GL_ALPHA, 3, 4, 2), [](TargaImage&) {});
  add("luminance-alpha of 1 byte", record(GL_LUMINANCE_ALPHA, 1, 4, 2),
      [](TargaImage&) {});
  add("luminance-alpha of 4 bytes", record(GL_LUMINANCE_ALPHA, 4, 4, 2),
      [](TargaImage&) {});
  // 0 bytes a pixel make a size of 0, which the record states too, so the sizes again show nothing
  // wrong.
  add("no pixel size", record(GL_RGB, 0, 4, 2), [](TargaImage&) {});
  add("a format of no record: GL_RED", record(GL_RED, 1, 4, 2),
      [](TargaImage&) {});
  add("a format of no record: 0", record(0, 3, 4, 2), [](TargaImage&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const LoadFlags flags : {LoadFlags{0}, one, four | packed}) {
      SCOPED_TRACE(flags);
      const GLuint texture = bindMarkerTexture();
      EXPECT_EQ(uploadTargaImage(c.record.image, flags),
                TargaStatus::invalidImageRecord);
      expectNoGlError();
      EXPECT_TRUE(holdsMarker());
      glDeleteTextures(1, &texture);
    }
  }
}

TEST(UploadRecord, UploadingAgainAfterTheBufferWentUploadsNothing) {
  // The record keeps describing the image after LOAD_FREE_PIXELS, and the
  // checkerboard after a failed load, with no pixels behind either.
  const Fixture file = fixture(Kind::rgb);
  const std::string missing = fixturePath("absent.tga");
  struct Case {
    const char* name;
    const std::string& path;
    int loaded;
  };
  const Case cases[] = {
      {"after LOAD_FREE_PIXELS", file.path, 1},
      {"after a failed load", missing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The load uploads as well, so it gets a texture of its own, deleted before the marker texture
    // is bound for the real check.
    GLuint texture = bindFreshTexture();
    TargaImage image{};
    beginStdoutCapture();
    EXPECT_EQ(loadTargaTexture(c.path.c_str(), image, LOAD_FREE_PIXELS),
              c.loaded);
    endStdoutCapture();
    ASSERT_EQ(image.pixels, nullptr);
    glDeleteTextures(1, &texture);
    for (const LoadFlags flags : {LoadFlags{0}, one}) {
      texture = bindMarkerTexture();
      EXPECT_EQ(uploadTargaImage(image, flags),
                TargaStatus::invalidImageRecord);
      expectNoGlError();
      EXPECT_TRUE(holdsMarker());
      glDeleteTextures(1, &texture);
    }
  }
}

// An unpack state a caller may leave behind for uploads of its own.
struct UnpackState {
  const char* name;
  // Each row's start is rounded up to a multiple of this: at 4, rows of 9 bytes are read from 0,
  // 12 and 24 instead of 0, 9 and 18.
  GLint alignment;
  GLint rowLength;
  GLint skipRows;
  GLint skipPixels;
  GLint swapBytes;
  GLint lsbFirst;
  // OpenGL applies this and `skipImages` to three-dimensional images only; for the uploads here
  // they matter as state to be kept.
  GLint imageHeight;
  GLint skipImages;
  bool unpackBuffer;  // a buffer of junk bound to GL_PIXEL_UNPACK_BUFFER
};

// The order is that of values() below: setUnpackState and expectUnpackState pair the two lists by
// index, so a new parameter goes at the same place in both, and the array size of 8 grows with
// them.
constexpr GLenum unpackParameters[] = {
    GL_UNPACK_ALIGNMENT,    GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_ROWS,
    GL_UNPACK_SKIP_PIXELS,  GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST,
    GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
};

std::array<GLint, 8> values(const UnpackState& state) {
  return {state.alignment,   state.rowLength, state.skipRows,
          state.skipPixels,  state.swapBytes, state.lsbFirst,
          state.imageHeight, state.skipImages};
}

// The buffer functions (OpenGL 1.5), from the context's lookup: a library
// need not export them (Windows' opengl32.dll does not). The process has one
// context.
struct BufferFunctions {
  PFNGLGENBUFFERSPROC genBuffers;
  PFNGLBINDBUFFERPROC bindBuffer;
  PFNGLBUFFERDATAPROC bufferData;
  PFNGLDELETEBUFFERSPROC deleteBuffers;
};

// The functions are looked up at the first call and kept, so that call needs a current context.
const BufferFunctions& gl() {
  static const BufferFunctions functions{
      reinterpret_cast<PFNGLGENBUFFERSPROC>(contextProcAddress("glGenBuffers")),
      reinterpret_cast<PFNGLBINDBUFFERPROC>(contextProcAddress("glBindBuffer")),
      reinterpret_cast<PFNGLBUFFERDATAPROC>(contextProcAddress("glBufferData")),
      reinterpret_cast<PFNGLDELETEBUFFERSPROC>(
          contextProcAddress("glDeleteBuffers"))};
  return functions;
}

// Sets `state`; returns the unpack buffer it bound, or 0.
GLuint setUnpackState(const UnpackState& state) {
  const std::array<GLint, 8> wanted = values(state);
  for (std::size_t i = 0; i < wanted.size(); ++i)
    glPixelStorei(unpackParameters[i], wanted[i]);
  GLuint buffer = 0;
  // With a buffer bound here, OpenGL takes the pixel pointer of an upload as an offset into the
  // buffer. An upload that left it bound would read the junk or fail with an error instead of
  // reading the record.
  if (state.unpackBuffer) {
    gl().genBuffers(1, &buffer);
    gl().bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    const Bytes junk(64, 0xEE);
    gl().bufferData(GL_PIXEL_UNPACK_BUFFER,
                    static_cast<GLsizeiptr>(junk.size()), junk.data(),
                    GL_STATIC_DRAW);
  }
  // The caller has to unbind and delete the buffer. Without `unpackBuffer` an earlier binding
  // stays as it was.
  return buffer;
}

void expectUnpackState(const UnpackState& state, GLuint buffer) {
  const std::array<GLint, 8> wanted = values(state);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    GLint value = -1;
    glGetIntegerv(unpackParameters[i], &value);
    EXPECT_EQ(value, wanted[i])
        << "parameter 0x" << std::hex << unpackParameters[i];
  }
  GLint bound = -1;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), buffer);
}

// The state the tests' main sets: tight rows, nothing bound.
constexpr UnpackState tight = {"tight", 1, 0, 0, 0, 0, 0, 0, 0, false};

TEST(UploadRecord, EveryUploadReadsItsPixelsWhateverTheUnpackStateAndKeepsIt) {
  const bool core = coreLikeContext();
  // Core contexts cannot read back as luminance; there the grey bytes lie in the red channel.
  const GLenum grey = core ? GL_RED : GL_LUMINANCE;
  const Fixture odd = fixture(Kind::oddRgb);  // rows of 9 bytes
  const std::string missing = fixturePath("absent.tga");
  // Each upload path, and what it must have put into the bound texture.
  struct Path {
    // Upload and expectation are kept apart because the caller's state must be in force for the
    // first and gone before the second, which may build images of its own.
    const char* name;
    std::function<void()> upload;
    std::function<void()> expect;
  };
  Record luminance = record(GL_LUMINANCE, 1, 5, 3);
  Record rgb = record(GL_RGB, 3, 2, 2);  // rows of 6 bytes, mipmapped
  const Path paths[] = {
      {"uploadTargaImage, one level",
       [&] {
         EXPECT_EQ(uploadTargaImage(luminance.image, one), TargaStatus::ok);
       },
       [&] { EXPECT_EQ(readTexels(0, grey), luminance.pixels); }},
      {"uploadTargaImage, mipmaps",
       [&] { EXPECT_EQ(uploadTargaImage(rgb.image, 0), TargaStatus::ok); },
       [&] {
         EXPECT_EQ(definedLevels(), 2);
         EXPECT_EQ(readTexels(0, GL_RGB), rgb.pixels);
       }},
      {"uploadTargaImage, filtered mipmaps",
       [&] {
         EXPECT_EQ(uploadTargaImage(luminance.image, LOAD_FILTERED_MIPMAPS),
                   TargaStatus::ok);
       },
       [&] {
         // 5 x 3 halves to 2 x 1 and then 1 x 1, rounding down, so there are 3 levels; level 0
         // must keep its odd sides and its bytes.
         EXPECT_EQ(definedLevels(), 3);
         EXPECT_EQ(readTexels(0, grey), luminance.pixels);
         // buildTargaMipmaps gives only the levels after level 0, so `levels[0]` is texture level
         // 1. The upload must have sent the same bytes. The built levels own their pixels and are
         // released at the end.
         TargaImage levels[2] = {};
         ASSERT_EQ(buildTargaMipmaps(luminance.image, levels, 2),
                   TargaStatus::ok);
         for (int level = 1; level <= 2; ++level) {
           const TargaImage& built = levels[level - 1];
           EXPECT_EQ(readTexels(level, grey),
                     Bytes(built.pixels, built.pixels + built.imageSize));
         }
         for (TargaImage& built : levels) releaseTargaPixels(built);
       }},
      {"loadTargaTexture",
       [&] {
         TargaImage image{};
         EXPECT_EQ(
             loadTargaTexture(odd.path.c_str(), image, LOAD_FREE_PIXELS | one),
             1);
       },
       [&] { EXPECT_EQ(readTexels(0, GL_RGB), odd.loaded); }},
      {"createTargaTexture",
       [&] {
         const GLuint previous = bindFreshTexture();
         const GLuint name = createTargaTexture(odd.path.c_str(), one);
         glDeleteTextures(1, &previous);
         glBindTexture(GL_TEXTURE_2D, name);
       },
       [&] { EXPECT_EQ(readTexels(0, GL_RGB), odd.loaded); }},
      {"the checkerboard of a failed load",
       [&] {
         TargaImage image{};
         beginStdoutCapture();
         EXPECT_EQ(loadTargaTexture(missing.c_str(), image, 0), 0);
         endStdoutCapture();
       },
       [] { expectCheckerTexture(); }},
  };
  // In the second state a row of 7 one-byte pixels is padded to 8, and 2 rows and 3 pixels are
  // skipped: the 5 x 3 luminance record would be read from byte 19, past its 15 bytes. The bound
  // buffer is first tried with tight rows, so that a failure there points at the buffer alone.
  const UnpackState states[] = {
      {"OpenGL's default alignment of 4", 4, 0, 0, 0, 0, 0, 0, 0, false},
      {"row length, skips, byte order, image height", 8, 7, 2, 3, 1, 1, 5, 1,
       false},
      {"a bound unpack buffer", 1, 0, 0, 0, 0, 0, 0, 0, true},
      {"all at once", 2, 11, 1, 1, 1, 1, 3, 2, true},
  };
  for (const UnpackState& state : states) {
    SCOPED_TRACE(state.name);
    for (const Path& path : paths) {
      SCOPED_TRACE(path.name);
      GLuint texture = bindFreshTexture();
      const GLuint buffer = setUnpackState(state);
      path.upload();
      expectNoGlError();
      // Compared before the reset below, which would hide a state the upload had changed.
      expectUnpackState(state, buffer);
      // Tight rows again for the expectations and the next path. `tight` asks for no buffer, so
      // this call leaves the binding alone and the next line removes it; deleting name 0, when no
      // buffer was made, does nothing.
      setUnpackState(tight);
      gl().bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
      gl().deleteBuffers(1, &buffer);
      path.expect();
      GLint bound = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      texture = static_cast<GLuint>(bound);
      glDeleteTextures(1, &texture);
    }
  }
}

// A lookup that answers through the platform's, except for one name it
// withholds.
const char* withheldName = nullptr;

// Names are compared whole, and a null `withheldName` withholds nothing.
GlProc withholdingLookup(const char* name) {
  if (withheldName && std::strcmp(name, withheldName) == 0) return nullptr;
  return lookupGlProc(name);
}

// Sides of 7 x 5 tell the two ways of making mipmaps apart: GLU rescales to powers of two and
// gives 8 x 4, 4 x 2, 2 x 1 and 1 x 1, while exact mipmaps go 7 x 5, 3 x 2 and 1 x 1. Hence 4
// levels or 3.
TEST(UploadRecord, ExactMipmapsKeepTheImagesOwnSizeInEveryContext) {
  const bool core = coreLikeContext();
  constexpr LoadFlags exact = LOAD_EXACT_MIPMAPS;
  struct Case {
    const char* name;
    std::uint32_t format;
    int bytesPerPixel;
    LoadFlags flags;
    // The one entry point the lookup denies in this case, or null to deny none. Without
    // glGenerateMipmap a compatibility context is expected to fall back to GLU, sizes and all, and
    // a core one to keep level 0 alone.
    const char* withheld;
    // Level 0 and the levels: in a compatibility context, in a core-like one.
    int compatibilityWidth, compatibilityHeight, compatibilityLevels;
    int coreWidth, coreHeight, coreLevels;
  };
  const Case cases[] = {
      {"GLU rescales 7 x 5 to 8 x 4", GL_RGB, 3, 0, nullptr, 8, 4, 4, 7, 5, 3},
      {"exact: 7 x 5", GL_RGB, 3, exact, nullptr, 7, 5, 3, 7, 5, 3},
      {"exact, luminance-alpha", GL_LUMINANCE_ALPHA, 2, exact, nullptr, 7, 5, 3,
       7, 5, 3},
      {"exact, BGRA in 4 bits", GL_BGRA, 4, exact | four, nullptr, 7, 5, 3, 7,
       5, 3},
      {"exact, compressed", GL_RGB, 3, exact | packed, nullptr, 7, 5, 3, 7, 5,
       3},
      {"exact, one level", GL_RGB, 3, exact | one, nullptr, 7, 5, 1, 7, 5, 1},
      {"exact without glGenerateMipmap: GLU, or level 0 in core", GL_RGB, 3,
       exact, "glGenerateMipmap", 8, 4, 4, 7, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = record(c.format, c.bytesPerPixel, 7, 5);
    withheldName = c.withheld;
    setGlProcLookup(withholdingLookup);
    const GLuint texture = bindFreshTexture();
    EXPECT_EQ(uploadTargaImage(r.image, c.flags), TargaStatus::ok);
    expectNoGlError();
    setGlProcLookup(nullptr);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH),
              core ? c.coreWidth : c.compatibilityWidth);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT),
              core ? c.coreHeight : c.compatibilityHeight);
    const int levels = core ? c.coreLevels : c.compatibilityLevels;
    EXPECT_EQ(definedLevels(), levels);
    // In this table a chain of 3 levels comes from 7 x 5 alone, whose halves round down to 3 and
    // 2.
    if (levels == 3) {
      EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 3);
      EXPECT_EQ(levelParameter(1, GL_TEXTURE_HEIGHT), 2);
    }
    // Texels are compared just where they must equal the record's: a level rescaled to 8 x 4 holds
    // mixed pixels, and compression loses detail.
    if (c.format == GL_RGB && !(c.flags & packed) &&
        levelParameter(0, GL_TEXTURE_WIDTH) == 7) {
      EXPECT_EQ(readTexels(0, GL_RGB), r.pixels);
    }
    glDeleteTextures(1, &texture);
  }
}

GLint largestTexture() {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return largest;
}

TEST(UploadRecord, AnImageTooLargeForATextureUploadsNothing) {
  const GLint largest = largestTexture();
  ASSERT_GT(largest, 0);
  struct Case {
    const char* name;
    int width;
    int height;
    TargaStatus status;
  };
  // Both sides of the limit: one pixel more is refused whichever side has it, and the limit itself
  // is accepted.
  const Case cases[] = {
      {"a pixel too wide", largest + 1, 1, TargaStatus::imageTooLarge},
      {"a pixel too tall", 1, largest + 1, TargaStatus::imageTooLarge},
      {"as wide as can be", largest, 1, TargaStatus::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = record(GL_LUMINANCE, 1, c.width, c.height);
    for (const LoadFlags flags :
         {LoadFlags{0}, one, LoadFlags{LOAD_EXACT_MIPMAPS}}) {
      SCOPED_TRACE(flags);
      const GLuint texture = bindMarkerTexture();
      EXPECT_EQ(uploadTargaImage(r.image, flags), c.status);
      expectNoGlError();
      if (c.status == TargaStatus::ok) {
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), c.width);
      } else {
        EXPECT_TRUE(holdsMarker());
      }
      glDeleteTextures(1, &texture);
    }
  }
}

TEST(UploadRecord, TheOneCallPathsRefuseAnImageTooLargeWithTheCheckerboard) {
  const int width = largestTexture() + 1;
  ASSERT_LE(width, 32767);  // a TGA side is 16 bits
  // The file itself is well formed, 2 rows of 3-byte pixels with all bytes 0x40, so just the
  // texture limit can refuse it.
  const std::string path = writeFixture(
      "too-wide.tga",
      tgaBytes(tgaImage(2, static_cast<std::uint16_t>(width), 2, 24,
                        Bytes(static_cast<std::size_t>(width) * 2 * 3, 0x40))));
  const std::string line = "Image too large for a texture - " + path + "\n";
  for (const LoadFlags flags : {LoadFlags{0}, one, LOAD_FREE_PIXELS | one}) {
    SCOPED_TRACE(flags);
    // The marker must give way to the checkerboard here, unlike in uploadTargaImage's refusal,
    // which leaves the texture alone.
    const GLuint texture = bindMarkerTexture();
    TargaImage image{};
    beginStdoutCapture();
    EXPECT_EQ(loadTargaTexture(path.c_str(), image, flags), 0);
    EXPECT_EQ(endStdoutCapture(), line);
    expectNoGlError();
    expectCheckerRecord(image);
    expectCheckerTexture();
    glDeleteTextures(1, &texture);

    beginStdoutCapture();
    const GLuint name = createTargaTexture(path.c_str(), flags);
    EXPECT_EQ(endStdoutCapture(), line);
    expectNoGlError();
    // No bind comes in between, so this also requires createTargaTexture to leave its texture
    // bound.
    expectCheckerTexture();
    glDeleteTextures(1, &name);
  }
  // Loaded without an upload, it is no texture's business.
  TargaImage image{};
  beginStdoutCapture();
  EXPECT_EQ(loadTargaTexture(path.c_str(), image, LOAD_NO_UPLOAD), 1);
  EXPECT_EQ(endStdoutCapture(), "");
  EXPECT_NE(image.pixels, nullptr);
  // Without LOAD_FREE_PIXELS the decoded pixels stay with the caller, who releases them.
  releaseTargaPixels(image);
}

TEST(UploadRecord, TheOneCallPathsTakeDecodeOptions) {
  // A 2 x 2 colour-mapped image, stored bottom row first: indices 0 1 / 2 0
  // into a map of three BGR entries.
  TgaFile mapped = tgaImage(1, 2, 2, 8, {0, 1, 2, 0});
  // The four map fields have to agree: 3 entries of 24 bits are the 9 bytes of `colorMap`.
  mapped.colorMapType = 1;
  mapped.colorMapLength = 3;
  mapped.colorMapEntrySize = 24;
  mapped.colorMap = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  // Index 0 picks 10 20 30, blue first, which loads as 30 20 10; the indices 0 1 2 0 give these
  // four pixels in turn.
  const Bytes fileOrder = {30, 20, 10, 60, 50, 40, 90, 80, 70, 30, 20, 10};
  mapped.imageDescriptor = 0x20;  // top row first in the file
  // OpenGL takes the first row as the bottom one, so honouring the origin of a top-first file
  // exchanges its rows: the indices become 2 0 and then 0 1.
  const Bytes upright = {90, 80, 70, 30, 20, 10, 30, 20, 10, 60, 50, 40};
  const std::string path = writeFixture("mapped.tga", tgaBytes(mapped));
  TargaDecodeOptions expand;
  expand.expandColourMaps = true;
  TargaDecodeOptions expandAndOrient = expand;
  expandAndOrient.honourOrigin = true;

  // Without options a colour-mapped file is refused, as it always was.
  GLuint texture = bindMarkerTexture();
  TargaImage image{};
  beginStdoutCapture();
  EXPECT_EQ(loadTargaTexture(path.c_str(), image, one), 0);
  EXPECT_EQ(endStdoutCapture(),
            "8-bit colour no longer supported - " + path + "\n");
  glDeleteTextures(1, &texture);

  struct Case {
    const char* name;
    const TargaDecodeOptions& options;
    const Bytes& texels;
  };
  const Case cases[] = {
      {"colour maps expanded", expand, fileOrder},
      {"and the origin honoured", expandAndOrient, upright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    texture = bindFreshTexture();
    EXPECT_EQ(loadTargaTexture(path.c_str(), image, one | LOAD_FREE_PIXELS,
                               c.options),
              1);
    expectNoGlError();
    EXPECT_EQ(readTexels(0, GL_RGB), c.texels);
    glDeleteTextures(1, &texture);

    texture = createTargaTexture(path.c_str(), one, c.options);
    expectNoGlError();
    EXPECT_EQ(readTexels(0, GL_RGB), c.texels);
    glDeleteTextures(1, &texture);
  }
}

}  // namespace
