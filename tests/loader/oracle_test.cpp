// Files written by an independent tool, ImageMagick's convert, decoded by the
// loader and by an independent decoder, stb_image, must agree byte for byte:
// true colour and greyscale, raw and run-length encoded (types 2, 3, 10 and
// 11), 24 and 32 bits, odd widths, both row orders, an ID field. The files
// are made at test time from pictures written here, so every run sees the
// same bytes.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixture_files.h"
#include "stdout_capture.h"
#include "tgaload/tgaload.h"
#include "tool_files.h"

namespace {

struct ToolCase {
  const char* name;
  int width;
  int height;
  const char* options;  // for convert, between the input and output names
  std::uint8_t imageType;
  std::uint8_t pixelDepth;
  bool topLeft;  // the file's rows run from the top
  LoadFlags flags;
};

constexpr LoadFlags grey = LOAD_GREY_AS_LUMINANCE;

constexpr ToolCase toolCases[] = {
    {"raw 24 bits", 13, 7, "-alpha off -type TrueColor", 2, 24, false, 0},
    {"raw 32 bits", 13, 7, "-type TrueColorAlpha", 2, 32, false, 0},
    {"raw grey", 13, 7, "-alpha off -type Grayscale", 3, 8, false, grey},
    {"run-length 24 bits", 13, 7, "-alpha off -type TrueColor -compress RLE",
     10, 24, false, 0},
    {"run-length 32 bits", 13, 7, "-type TrueColorAlpha -compress RLE", 10, 32,
     false, 0},
    {"run-length grey", 13, 7, "-alpha off -type Grayscale -compress RLE", 11,
     8, false, grey},
    {"raw 24 bits from the top", 13, 7,
     "-alpha off -type TrueColor -orient TopLeft", 2, 24, true, 0},
    {"run-length 32 bits from the top", 13, 7,
     "-type TrueColorAlpha -compress RLE -orient TopLeft", 10, 32, true, 0},
    {"run-length 24 bits with an ID field", 13, 7,
     "-alpha off -type TrueColor -compress RLE -set comment tgaload-oracle", 10,
     24, false, 0},
    {"wide run-length 24 bits", 301, 3,
     "-alpha off -type TrueColor -compress RLE", 10, 24, false, 0},
    {"wide run-length 32 bits", 301, 3, "-type TrueColorAlpha -compress RLE",
     10, 32, false, 0},
    {"wide run-length grey", 301, 3, "-alpha off -type Grayscale -compress RLE",
     11, 8, false, grey},
};

// stb_image's pixels in the file's row order: it turns rows stored from the
// bottom upside down, the loader keeps them as stored.
Bytes oracleInFileOrder(const std::string& path, bool topLeft, int& width,
                        int& height, int& channels) {
  stbi_uc* decoded = stbi_load(path.c_str(), &width, &height, &channels, 0);
  if (!decoded) return {};
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    const int source = topLeft ? y : height - 1 - y;
    pixels.insert(pixels.end(), decoded + source * row,
                  decoded + (source + 1) * row);
  }
  stbi_image_free(decoded);
  return pixels;
}

TEST(Oracle, FilesFromImageMagickDecodeAsStbImageDecodesThem) {
  int index = 0;
  for (const ToolCase& c : toolCases) {
    SCOPED_TRACE(c.name);
    const std::string source =
        writePam("picture" + std::to_string(index) + ".pam", c.width, c.height,
                 picture(c.width, c.height), 4);
    const std::string path =
        fixturePath("tool" + std::to_string(index++) + ".tga");
    std::string command = "convert " + source;
    command.append(" ").append(c.options).append(" ").append(path);
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "ImageMagick's convert failed or is missing: " << command;

    // The file is of the kind this case is meant to cover.
    const Bytes file = readFile(path);
    ASSERT_GE(file.size(), 18u);
    ASSERT_EQ(file[2], c.imageType);
    ASSERT_EQ(file[16], c.pixelDepth);
    ASSERT_EQ((file[17] & 0x20) != 0, c.topLeft);

    int width = 0;
    int height = 0;
    int channels = 0;
    const Bytes expected =
        oracleInFileOrder(path, c.topLeft, width, height, channels);
    ASSERT_FALSE(expected.empty()) << stbi_failure_reason();
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);

    TargaImage image{};
    beginStdoutCapture();
    const int result = loadTargaImage(path.c_str(), image, c.flags);
    EXPECT_EQ(endStdoutCapture(), "");
    ASSERT_EQ(result, 1);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.bytesPerPixel, channels);
    EXPECT_EQ(image.format,
              static_cast<std::uint32_t>(channels == 4   ? GL_RGBA
                                         : channels == 3 ? GL_RGB
                                                         : GL_LUMINANCE));
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), expected);
    releaseTargaPixels(image);
  }
}

}  // namespace
