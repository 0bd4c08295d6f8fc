// Malformed files: each loads whole, with every pixel right, or is refused
// with its message. Nothing in between: no partly filled image reported as a
// success, no crash, no read or write out of bounds (the sanitizer build of
// this test shows the last). Both layers agree on every file: a load prints
// the refusal's line and leaves the checkerboard; a decode, from the path or
// from memory, returns the status of the same message and prints nothing.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture_files.h"
#include "load_expectations.h"
#include "malformed_files.h"
#include "stdout_capture.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

namespace {

// Writes every file of the table to a fixture of its own and hands it, with
// its path, to `check`, under a trace naming its fault.
template <typename Check>
void forEachMalformedFile(const Check& check) {
  int index = 0;
  for (const MalformedFile& c : malformedFiles()) {
    SCOPED_TRACE(c.fault);
    const std::string path =
        writeFixture("malformed" + std::to_string(index++) + ".tga", c.bytes);
    ASSERT_FALSE(path.empty());
    check(c, path);
  }
}

// A success: the whole image of the table, in a fresh buffer (released here).
void expectWholeImage(const MalformedFile& c, TargaImage& image,
                      const std::uint8_t* notFromMalloc) {
  EXPECT_EQ(image.format, c.format);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_NE(image.pixels, notFromMalloc);
  ASSERT_EQ(image.imageSize, static_cast<std::int32_t>(c.pixels.size()));
  EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), c.pixels);
  releaseTargaPixels(image);
}

TEST(Malformed, EveryFileLoadsWholeOrIsRefusedWithTheCheckerboard) {
  forEachMalformedFile([](const MalformedFile& c, const std::string& path) {
    const GLuint texture = bindMarkerTexture();
    std::uint8_t notFromMalloc[4] = {};
    TargaImage image = recordWithEarlierValues(notFromMalloc);

    const CapturedLoad load = loadCapturingStdout(path, image, c.flags);
    if (c.refusal) {
      expectRefusedWithCheckerboard(load, image, path, c.refusal);
      EXPECT_EQ(image.format, earlierFormat);
    } else {
      expectLoadedSilently(load);
      EXPECT_TRUE(holdsMarker());
      expectWholeImage(c, image, notFromMalloc);
    }
    glDeleteTextures(1, &texture);
  });
}

TEST(Malformed, EveryFileDecodesWholeOrIsRefusedWithTheSameMessage) {
  forEachMalformedFile([](const MalformedFile& c, const std::string& path) {
    // Exactly the file's size, so a read past it is one past the allocation.
    const Bytes exact(c.bytes.begin(), c.bytes.end());
    for (const bool fromMemory : {false, true}) {
      SCOPED_TRACE(fromMemory ? "decodeTargaMemory" : "decodeTargaFile");
      const GLuint texture = bindMarkerTexture();
      std::uint8_t notFromMalloc[4] = {};
      TargaImage image = recordWithEarlierValues(notFromMalloc);

      beginStdoutCapture();
      const TargaStatus status =
          fromMemory
              ? decodeTargaMemory(exact.data(), exact.size(), image, c.flags)
              : decodeTargaFile(path.c_str(), image, c.flags);
      EXPECT_EQ(endStdoutCapture(), "");
      EXPECT_TRUE(holdsMarker());

      if (c.refusal) {
        EXPECT_NE(status, TargaStatus::ok);
        EXPECT_EQ(std::string(targaStatusMessage(status)), c.refusal);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.format, earlierFormat);
      } else {
        EXPECT_EQ(status, TargaStatus::ok)
            << "refused: " << targaStatusMessage(status);
        expectWholeImage(c, image, notFromMalloc);
      }
      glDeleteTextures(1, &texture);
    }
  });
}

}  // namespace
