// Pixel data reader: raw and run-length encoded TGA pixel data into an owned
// buffer, blue-green-red turned into red-green-blue.

#include <cstdlib>
#include <cstring>

#include "tgaload/tgaload.h"

namespace {

bool isRunLength(std::uint8_t imageType) {
  return imageType == 9 || imageType == 10 || imageType == 11;
}

bool isRaw(std::uint8_t imageType) {
  return imageType == 1 || imageType == 2 || imageType == 3;
}

}  // namespace

std::uint8_t* allocateZeroed(TargaInfo info) {
  if (info.imageSize < 0) return nullptr;
  // malloc(0) may return null; an empty image still deserves a buffer.
  const std::size_t size = info.imageSize > 0 ? info.imageSize : 1;
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(size));
  if (buffer) std::memset(buffer, 0, size);
  return buffer;
}

bool readTargaPixels(TargaImage& image, std::FILE* file) {
  image.pixels = allocateZeroed(image);
  if (!image.pixels) return false;

  if (isRunLength(image.imageType)) return decodeRlePixels(image, file);
  if (!isRaw(image.imageType)) return true;

  const auto size = static_cast<std::size_t>(image.imageSize);
  const bool complete = std::fread(image.pixels, 1, size, file) == size;
  if (image.bytesPerPixel == 3 || image.bytesPerPixel == 4) {
    for (std::size_t i = 0; i < size; i += image.bytesPerPixel) {
      const std::uint8_t blue = image.pixels[i];
      image.pixels[i] = image.pixels[i + 2];
      image.pixels[i + 2] = blue;
    }
  }
  return complete;
}

bool decodeRlePixels(TargaImage& image, std::FILE* file) {
  std::int32_t position = 0;
  while (position < image.imageSize) {
    if (!decodeRlePacket(position, image, file)) return false;
  }
  return true;
}

bool decodeRlePacket(std::int32_t& position, TargaImage& image,
                     std::FILE* file) {
  if (image.bytesPerPixel < 1) return false;
  const int header = std::fgetc(file);
  if (header == EOF) return false;

  const int count = (header & 0x7F) + 1;
  const auto pixelSize = static_cast<std::size_t>(image.bytesPerPixel);
  // Pixels that still fit; a malformed packet may claim more.
  const std::int32_t room = (image.imageSize - position) / image.bytesPerPixel;
  const int stored = count < room ? count : room;

  // Room for a whole raw packet of the widest pixel a depth byte can claim
  // (128 pixels of 255 / 8 bytes), so a packet takes a single read.
  std::uint8_t values[128 * 32];
  const bool run = header & 0x80;
  const std::size_t wanted = (run ? 1 : stored) * pixelSize;
  if (std::fread(values, 1, wanted, file) != wanted) return false;
  for (int i = 0; i < stored; ++i)
    storeRlePixel(image, run ? values : values + i * pixelSize, position);
  return true;
}

void storeRlePixel(TargaImage& image, const std::uint8_t* pixel,
                   std::int32_t& position) {
  std::uint8_t* out = image.pixels + position;
  const std::int32_t size = image.bytesPerPixel;
  if (size == 3 || size == 4) {
    out[0] = pixel[2];
    out[1] = pixel[1];
    out[2] = pixel[0];
    if (size == 4) out[3] = pixel[3];
  } else {
    std::memcpy(out, pixel, size);
  }
  position += size;
}
