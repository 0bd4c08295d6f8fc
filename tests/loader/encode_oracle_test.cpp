// What the writer writes, read by outside decoders: Pillow and ImageMagick
// read every format, layout and encoding to the record's pixels, and
// stb_image the kinds it reads; and run-length output is never longer than
// stb_image_write's for the same pixels. No OpenGL context exists in this
// process.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "pillow_oracle.h"
#include "tgaload/tgaload.h"
#include "tool_files.h"
#include "written_images.h"

namespace {

bool isBgr(const WrittenFormat& format) { return format.fileChannelOrder; }

// The record's pixels as a viewer shows them: the top row first, colour as
// R,G,B(,A).
Bytes seenPixels(const WrittenFormat& format, const Bytes& pixels, int width,
                 int height) {
  Bytes seen = rowsReversed(pixels, width, height, format.bytesPerPixel);
  if (isBgr(format)) {
    for (std::size_t at = 0; at < seen.size(); at += format.bytesPerPixel)
      std::swap(seen[at], seen[at + 2]);
  }
  return seen;
}

// stb_image's decode, top row first, when it reads the file with as many
// channels as the record has; nothing otherwise.
Bytes decodeWithStbImage(const Bytes& file, int width, int height,
                         int channels) {
  int w = 0;
  int h = 0;
  int n = 0;
  stbi_uc* decoded = stbi_load_from_memory(
      file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
  if (!decoded) return {};
  Bytes seen;
  if (w == width && h == height && n == channels)
    seen.assign(decoded, decoded + static_cast<std::size_t>(w) * h * n);
  stbi_image_free(decoded);
  return seen;
}

TEST(EncodeOracle, PillowImageMagickAndStbImageReadWhatIsWritten) {
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  ASSERT_TRUE(commandExists("convert"))
      << "convert is missing: install the Debian package imagemagick";
  // 300 x 5: runs past 128 and runs across row ends; 13 x 7: odd sides.
  int index = 0;
  int stbRead = 0;
  for (const WrittenFormat& format : roundTripFormats()) {
    for (const Shape shape : {Shape{300, 5}, Shape{13, 7}}) {
      Bytes pixels =
          runPixels(shape.width, shape.height, format.bytesPerPixel, 17);
      const TargaImage image =
          recordOf(format, shape.width, shape.height, pixels);
      const Bytes seen = seenPixels(format, pixels, shape.width, shape.height);
      for (const TargaWriteOptions& options : everyLayout()) {
        SCOPED_TRACE(std::string(format.name) + " " +
                     std::to_string(shape.width) + "x" +
                     std::to_string(shape.height) + ", " + describe(options));
        const Bytes file = encodeToBytes(image, options);
        const std::string path =
            writeFixture("written" + std::to_string(index++) + ".tga", file);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(decodeTgaWithPillow(path, pillowMode(format.bytesPerPixel)),
                  seen)
            << "Pillow";
        // ImageMagick 6 takes 16-bit greyscale for 5-5-5 colour (Pillow's
        // files too), so it reads the other kinds only.
        if (format.bytesPerPixel != 2) {
          EXPECT_EQ(decodeWithImageMagick(path, shape.width, shape.height,
                                          format.bytesPerPixel),
                    seen)
              << "ImageMagick";
        }
        const Bytes stb = decodeWithStbImage(file, shape.width, shape.height,
                                             format.bytesPerPixel);
        if (!stb.empty()) {
          EXPECT_EQ(stb, seen) << "stb_image";
          ++stbRead;
        }
      }
    }
  }
  // stb_image reads at least 8-bit grey and 24- and 32-bit colour.
  EXPECT_GE(stbRead, 6 * 2 * 8);
}

void appendBytes(void* context, void* data, int size) {
  auto& out = *static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// Pixels of `bytesPerPixel` bytes whose every byte is one of `values`
// values, so that equal neighbours come in runs of every length, pairs
// most of all.
Bytes fewValuePixels(int width, int height, int bytesPerPixel, int values,
                     std::uint32_t seed) {
  Bytes bytes = noiseBytes(
      static_cast<std::size_t>(width) * height * bytesPerPixel, seed);
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(byte % values);
  return bytes;
}

TEST(EncodeOracle, RunLengthOutputIsNeverLongerThanStbImageWrites) {
  const WrittenFormat formats[] = {
      roundTripFormats()[4], roundTripFormats()[6], roundTripFormats()[0],
      roundTripFormats()[1]};  // 1, 2, 3 and 4 bytes a pixel
  std::uint32_t seed = 1;
  for (const WrittenFormat& format : formats) {
    for (const int width : {1, 2, 3, 127, 128, 129, 257, 300, 1000}) {
      for (const int values : {2, 3, 16}) {
        SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(width) +
                     " pixels a row, " + std::to_string(values) +
                     " values a byte");
        const int height = 9;
        Bytes pixels = values == 16 && width == 300
                           ? runPixels(width, height, format.bytesPerPixel, 3)
                           : fewValuePixels(width, height, format.bytesPerPixel,
                                            values, seed++);
        const TargaImage image = recordOf(format, width, height, pixels);
        TargaWriteOptions options;
        options.extensionArea = false;
        const Bytes ours = encodeToBytes(image, options);
        Bytes theirs;
        stbi_write_tga_with_rle = 1;
        ASSERT_NE(stbi_write_tga_to_func(appendBytes, &theirs, width, height,
                                         format.bytesPerPixel, pixels.data()),
                  0);
        EXPECT_LE(ours.size(), theirs.size());
        const std::size_t rawLength =
            18 + pixels.size() +
            height * static_cast<std::size_t>((width + 127) / 128);
        EXPECT_LE(ours.size(), rawLength) << "longer than raw packets";
      }
    }
  }
}

}  // namespace
