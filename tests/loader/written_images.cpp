/*
 * Builds the pixel data and image records the writer's tests feed in, and captures what the
 * encoder returns. Typically runPixels makes a buffer, recordOf points a record at it, and
 * encodeToBytes turns that record into the bytes a written file is compared with. The same
 * arguments give the same pixels, so expected bytes can be recomputed.
 */
#include "written_images.h"

#include <gtest/gtest.h>

namespace {

std::uint8_t nextByte(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  // Takes bits 16 to 23, because the low bits of such a generator repeat after short periods.
  return static_cast<std::uint8_t>(state >> 16);
}

// The run lengths, taken in turn: every packet kind and both 128 limits.
constexpr int runLengths[] = {1, 1, 2,   1,   3, 130, 1,   2, 2,   1, 129,
                              4, 1, 128, 300, 1, 1,   127, 2, 257, 1, 5};

}  // namespace

const std::vector<WrittenFormat>& roundTripFormats() {
  static const std::vector<WrittenFormat> formats(std::begin(writtenFormats),
                                                  std::end(writtenFormats));
  return formats;
}

Bytes runPixels(int width, int height, int bytesPerPixel, std::uint32_t seed) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  Bytes pixels;
  pixels.reserve(count * bytesPerPixel);
  std::size_t run = 0;
  while (pixels.size() < count * bytesPerPixel) {
    Bytes value(static_cast<std::size_t>(bytesPerPixel));
    for (std::uint8_t& byte : value) byte = nextByte(seed);
    const int length = runLengths[run++ % std::size(runLengths)];
    // The size test cuts the last run to fit: 4 x 4 pixels take runs 1, 1, 2, 1, 3, then 8 of the
    // 130. The whole table needs 1100 pixels.
    for (int i = 0; i < length && pixels.size() < count * bytesPerPixel; ++i)
      pixels.insert(pixels.end(), value.begin(), value.end());
  }
  return pixels;
}

TargaImage recordOf(const WrittenFormat& format, int width, int height,
                    Bytes& pixels) {
  TargaImage image{};
  image.width = static_cast<std::int16_t>(width);
  image.height = static_cast<std::int16_t>(height);
  image.format = format.format;
  image.bytesPerPixel = format.bytesPerPixel;
  image.imageSize = static_cast<std::int32_t>(pixels.size());
  // Borrowed pointer: resizing `pixels` afterwards can leave it dangling.
  image.pixels = pixels.data();
  return image;
}

Bytes encodeToBytes(const TargaImage& image, const TargaWriteOptions& options) {
  const std::size_t bound = encodeTargaBound(image, options);
  // The 64 extra bytes are kept from the encoder, which is told only `bound`, so an overrun by one
  // byte changes buffer[bound].
  Bytes buffer(bound + 64, 0xEE);
  std::size_t written = 0;
  const TargaStatus status =
      encodeTargaMemory(image, buffer.data(), bound, written, options);
  EXPECT_EQ(status, TargaStatus::ok) << targaStatusMessage(status);
  EXPECT_LE(written, bound);
  EXPECT_EQ(buffer[bound], 0xEE) << "written past the bound";
  if (status != TargaStatus::ok || written > bound) return {};
  buffer.resize(written);
  return buffer;
}

std::vector<TargaWriteOptions> everyLayout() {
  std::vector<TargaWriteOptions> layouts;
  // Each bit of `choice` drives one option: 5 (binary 101) is run-length with an extension area.
  for (int choice = 0; choice < 8; ++choice) {
    TargaWriteOptions options;
    options.runLength = (choice & 1) != 0;
    options.topLeftOrigin = (choice & 2) != 0;
    options.extensionArea = (choice & 4) != 0;
    layouts.push_back(options);
  }
  return layouts;
}

std::string describe(const TargaWriteOptions& options) {
  std::string text = options.runLength ? "run-length" : "raw";
  if (options.topLeftOrigin) text += ", top-left origin";
  if (options.extensionArea) text += ", extension area";
  return text;
}

Bytes rowsReversed(const Bytes& pixels, int width, int height,
                   int bytesPerPixel) {
  const auto row = static_cast<std::ptrdiff_t>(width) * bytesPerPixel;
  Bytes reversed;
  reversed.reserve(pixels.size());
  // With 3 rows of 6 bytes, copies bytes 12-17, 6-11, then 0-5.
  for (int y = height - 1; y >= 0; --y)
    reversed.insert(reversed.end(), pixels.begin() + y * row,
                    pixels.begin() + (y + 1) * row);
  return reversed;
}
