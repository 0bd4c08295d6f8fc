// The compression probe and its one-way flag, through a replaced entry-point
// lookup that offers or withholds each entry point and records the names
// asked for; the platform lookup on Mesa; and loads with no context current,
// which must leave the flag to the contexts that come later.
//
// The flag cannot be set back, so the tests that need it fresh check that
// they start from true: ctest runs every test case in a process of its own
// (run the executable by hand with --gtest_filter, one test at a time).

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "gl_context.h"
#include "stdout_capture.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

namespace {

constexpr const char* compressedTexImage = "glCompressedTexImage2DARB";
constexpr const char* getCompressedTexImage = "glGetCompressedTexImageARB";
const std::vector<std::string> bothNames = {compressedTexImage,
                                            getCompressedTexImage};

std::vector<std::string> lookedUp;
const char* withheld = nullptr;  // the name the fake lookup does not offer

void anEntryPoint() {}

GlProc fakeLookup(const char* name) {
  lookedUp.emplace_back(name);
  if (withheld && std::strcmp(name, withheld) == 0) return nullptr;
  return anEntryPoint;
}

void useFakeLookup(const char* withheldName) {
  lookedUp.clear();
  withheld = withheldName;
  setGlProcLookup(fakeLookup);
}

std::string rgbFixture() {
  return writeFixture("rgb.tga",
                      tgaBytes(tgaImage(2, 4, 2, 24, Bytes(4 * 2 * 3, 0x5A))));
}

// Loads `path` into a fresh bound texture with `flags`; returns the result.
int loadIntoNewTexture(const std::string& path, LoadFlags flags) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  TargaImage image{};
  return loadTargaTexture(path.c_str(), image, flags | LOAD_FREE_PIXELS);
}

constexpr const char* needsFreshFlag =
    "the flag was cleared before this test: it needs a process of its own "
    "(run it alone with --gtest_filter)";

// True when the space-separated list holds `name` as a whole word.
bool listed(const char* list, const std::string& name) {
  std::istringstream words(list);
  std::string word;
  while (words >> word) {
    if (word == name) return true;
  }
  return false;
}

TEST(Probe, MesaOffersCompressionAndThePlatformLookupSaysSo) {
  // No load yet: the flag holds its initial true.
  ASSERT_TRUE(compressionSupported) << needsFreshFlag;

  const auto* extensions =
      reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_NE(extensions, nullptr);
  EXPECT_TRUE(listed(extensions, "GL_ARB_texture_compression"));
  EXPECT_NE(lookupGlProc(compressedTexImage), nullptr);
  EXPECT_NE(lookupGlProc(getCompressedTexImage), nullptr);
  // With the extension advertised, the answer is the window system's: GLX
  // gives an address for any name at all, so a made-up one comes back too;
  // WGL gives null for it. Only a context without the extension gets null
  // for every name.
  EXPECT_EQ(lookupGlProc("glNoSuchFunctionXYZ") != nullptr,
            contextProcAddress("glNoSuchFunctionXYZ") != nullptr);

  // A replaced lookup, restored with null: the loads ask the platform's.
  useFakeLookup(nullptr);
  setGlProcLookup(nullptr);
  beginStdoutCapture();
  EXPECT_EQ(loadIntoNewTexture(fixturePath("absent.tga"), 0), 0);
  endStdoutCapture();
  EXPECT_EQ(loadIntoNewTexture(rgbFixture(), LOAD_COMPRESSED_FORMATS), 1);
  EXPECT_TRUE(lookedUp.empty());
  EXPECT_TRUE(compressionSupported);
  EXPECT_TRUE(levelParameter(0, GL_TEXTURE_COMPRESSED));
}

TEST(Probe, BothEntryPointsOfferedKeepTheFlagOnEveryLoad) {
  ASSERT_TRUE(compressionSupported) << needsFreshFlag;
  useFakeLookup(nullptr);
  const std::string path = rgbFixture();
  EXPECT_EQ(loadIntoNewTexture(path, 0), 1);
  EXPECT_EQ(lookedUp, bothNames);
  EXPECT_EQ(loadIntoNewTexture(path, LOAD_COMPRESSED_FORMATS), 1);
  EXPECT_EQ(lookedUp.size(), 4u);  // every load probes
  EXPECT_TRUE(compressionSupported);
  EXPECT_TRUE(levelParameter(0, GL_TEXTURE_COMPRESSED));
}

class ProbeWithheld : public ::testing::TestWithParam<const char*> {};

TEST_P(ProbeWithheld, OneEntryPointMissingClearsTheFlagAfterBothLookups) {
  ASSERT_TRUE(compressionSupported) << needsFreshFlag;
  useFakeLookup(GetParam());
  beginStdoutCapture();
  const int result = loadIntoNewTexture(rgbFixture(), 0);
  EXPECT_EQ(endStdoutCapture(), "");  // no error: the load goes on
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(compressionSupported);
  EXPECT_EQ(lookedUp, bothNames);
}

INSTANTIATE_TEST_SUITE_P(EachName, ProbeWithheld,
                         ::testing::Values(compressedTexImage,
                                           getCompressedTexImage));

TEST(Probe, ALoadOfAMissingFileProbesToo) {
  ASSERT_TRUE(compressionSupported) << needsFreshFlag;
  useFakeLookup(getCompressedTexImage);
  const std::string path = fixturePath("absent.tga");
  beginStdoutCapture();
  const int result = loadIntoNewTexture(path, 0);
  EXPECT_EQ(endStdoutCapture(), "File not found - " + path + "\n");
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(compressionSupported);
  EXPECT_EQ(lookedUp, bothNames);
}

TEST(Probe, OnceClearedTheFlagStaysClearedAndCompressionIsNotAsked) {
  useFakeLookup(compressedTexImage);
  probeCompressionSupport();
  ASSERT_FALSE(compressionSupported);

  useFakeLookup(nullptr);  // both offered from now on
  const std::string rgb = rgbFixture();
  EXPECT_EQ(loadIntoNewTexture(rgb, 0), 1);
  EXPECT_EQ(lookedUp, bothNames);
  EXPECT_FALSE(compressionSupported);

  const std::string grey = writeFixture(
      "grey.tga", tgaBytes(tgaImage(3, 4, 2, 8, Bytes(4 * 2, 0x5A))));
  const std::string rgba = writeFixture(
      "rgba.tga", tgaBytes(tgaImage(2, 4, 2, 32, Bytes(4 * 2 * 4, 0x5A))));
  struct Case {
    const char* name;
    const std::string& path;
    LoadFlags flags;
    GLint internalFormat;
  };
  constexpr LoadFlags packed = LOAD_COMPRESSED_FORMATS;
  constexpr LoadFlags four = LOAD_FOUR_BIT_FORMATS;
  const Case cases[] = {
      {"RGB, compressed alone: plain", rgb, packed, GL_RGB},
      {"RGB, compressed and 4 bits: 4 bits", rgb, packed | four, GL_RGB4},
      {"RGBA, compressed alone: plain", rgba, packed | LOAD_NO_MIPMAPS,
       GL_RGBA},
      {"RGBA, compressed and 4 bits: 4 bits", rgba, packed | four, GL_RGBA4},
      {"luminance, compressed alone: plain", grey,
       packed | LOAD_GREY_AS_LUMINANCE, GL_LUMINANCE},
      {"luminance, compressed and 4 bits: 4 bits", grey,
       packed | four | LOAD_GREY_AS_LUMINANCE, GL_LUMINANCE4},
      {"alpha, compressed and 4 bits: 4 bits", grey,
       packed | four | LOAD_GREY_AS_ALPHA, GL_ALPHA4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadIntoNewTexture(c.path, c.flags), 1);
    EXPECT_FALSE(levelParameter(0, GL_TEXTURE_COMPRESSED));
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
  }
  EXPECT_FALSE(compressionSupported);
}

TEST(Probe, ALoadWithNoContextCurrentLeavesCompressionToTheNextContext) {
  ASSERT_TRUE(compressionSupported) << needsFreshFlag;
  const std::string path = rgbFixture();
  const std::string missing = fixturePath("absent.tga");
  // A thread of its own starts with no context current: it loads there,
  // a success and a refusal, then makes a context current and loads again.
  std::thread([&] {
    TargaImage image{};
    EXPECT_EQ(loadTargaImage(path.c_str(), image, 0), 1);
    releaseTargaPixels(image);
    beginStdoutCapture();
    EXPECT_EQ(loadTargaImage(missing.c_str(), image, 0), 0);
    EXPECT_EQ(endStdoutCapture(), "File not found - " + missing + "\n");
    EXPECT_TRUE(compressionSupported);

    ASSERT_TRUE(makeThreadGlContextCurrent());
    EXPECT_EQ(loadIntoNewTexture(path, LOAD_COMPRESSED_FORMATS), 1);
    EXPECT_TRUE(levelParameter(0, GL_TEXTURE_COMPRESSED));
    const GLint internalFormat = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
    EXPECT_NE(internalFormat, GL_RGB);
    EXPECT_NE(internalFormat, GL_RGB8);
    releaseThreadGlContext();
  }).join();
  EXPECT_TRUE(compressionSupported);
  // The process's own context compresses too.
  EXPECT_EQ(loadIntoNewTexture(path, LOAD_COMPRESSED_FORMATS), 1);
  EXPECT_TRUE(levelParameter(0, GL_TEXTURE_COMPRESSED));
}

}  // namespace
