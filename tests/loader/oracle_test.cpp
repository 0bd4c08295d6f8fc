// Files written by an independent tool, ImageMagick's convert, decoded by the
// loader and by an independent decoder, stb_image, must agree byte for byte:
// true colour and greyscale, raw and run-length encoded (types 2, 3, 10 and
// 11), 24 and 32 bits, odd widths, both row orders, an ID field. The files
// are made at test time from pictures written here, so every run sees the
// same bytes.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixture_files.h"
#include "stdout_capture.h"
#include "tgaload/tgaload.h"

namespace {

// An RGBA picture with something for every packet kind: the left half is one
// colour a row (long runs, 128-pixel packets on wide pictures), the next
// quarter changes every 3 pixels (short runs), the rest is noise from a
// fixed-seed generator, alpha included.
Bytes picture(int width, int height) {
  Bytes rgba;
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t pixel[4];
      if (x < width / 2) {
        pixel[0] = static_cast<std::uint8_t>(40 * y);
        pixel[1] = 200;
        pixel[2] = static_cast<std::uint8_t>(90 + 20 * y);
        pixel[3] = 255;
      } else if (x < 3 * width / 4) {
        pixel[0] = static_cast<std::uint8_t>(50 * (x / 3));
        pixel[1] = static_cast<std::uint8_t>(30 * y + 7);
        pixel[2] = 7;
        pixel[3] = static_cast<std::uint8_t>(128 + x / 3);
      } else {
        for (std::uint8_t& component : pixel) {
          state = state * 1103515245u + 12345u;
          component = static_cast<std::uint8_t>(state >> 16);
        }
      }
      rgba.insert(rgba.end(), pixel, pixel + 4);
    }
  }
  return rgba;
}

// The picture as a PAM file, a format convert reads with its alpha.
std::string writePam(const std::string& name, int width, int height) {
  const std::string header = "P7\nWIDTH " + std::to_string(width) +
                             "\nHEIGHT " + std::to_string(height) +
                             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n"
                             "ENDHDR\n";
  Bytes bytes(header.begin(), header.end());
  const Bytes rgba = picture(width, height);
  bytes.insert(bytes.end(), rgba.begin(), rgba.end());
  return writeFixture(name, bytes);
}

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

Bytes readFile(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}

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
        writePam("picture" + std::to_string(index) + ".pam", c.width, c.height);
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
