// Malformed files: each loads whole, with every pixel right, or is refused
// with its one line and the checkerboard in its place. Nothing in between: no
// partly filled image reported as a success, no crash, no read or write out
// of bounds (the sanitizer build of this test shows the last).

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "checkerboard_expectations.h"
#include "fixture_files.h"
#include "malformed_files.h"
#include "stdout_capture.h"
#include "texture_queries.h"
#include "tgaload/tgaload.h"

namespace {

constexpr std::uint32_t earlierFormat = 0xF00D;

TEST(Malformed, EveryFileLoadsWholeOrIsRefusedWithTheCheckerboard) {
  int index = 0;
  for (const MalformedFile& c : malformedFiles()) {
    SCOPED_TRACE(c.fault);
    const std::string path =
        writeFixture("malformed" + std::to_string(index++) + ".tga", c.bytes);
    ASSERT_FALSE(path.empty());

    const GLuint texture = bindMarkerTexture();
    std::uint8_t notFromMalloc[4] = {};
    TargaImage image{};
    image.format = earlierFormat;
    image.pixels = notFromMalloc;  // set aside, never freed, by the load

    beginStdoutCapture();
    const int result = loadTargaImage(path.c_str(), image, c.flags);
    const std::string output = endStdoutCapture();

    if (c.refusal) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(output, std::string(c.refusal) + " - " + path + "\n");
      expectCheckerRecord(image);
      EXPECT_EQ(image.format, earlierFormat);
      expectCheckerTexture();
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(output, "");
      EXPECT_EQ(image.format, c.format);
      EXPECT_TRUE(holdsMarker());
      ASSERT_NE(image.pixels, nullptr);
      EXPECT_NE(image.pixels, notFromMalloc);
      ASSERT_EQ(image.imageSize, static_cast<std::int32_t>(c.pixels.size()));
      EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), c.pixels);
      releaseTargaPixels(image);
    }
    glDeleteTextures(1, &texture);
  }
}

}  // namespace
