// TGA header reader and pixel-buffer release.

#include <cstdlib>
#include <limits>

#include "tgaload/tgaload.h"

namespace {

// Each field is read by itself so the record's layout need not match the
// packed 18-byte layout of the file.
bool readByte(std::FILE* file, std::uint8_t& field) {
  const int c = std::fgetc(file);
  if (c == EOF) return false;
  field = static_cast<std::uint8_t>(c);
  return true;
}

// 2-byte fields are little-endian whatever the host's byte order.
template <typename Field>
bool readShort(std::FILE* file, Field& field) {
  std::uint8_t bytes[2];
  if (std::fread(bytes, 1, 2, file) != 2) return false;
  field = static_cast<Field>(bytes[0] | (bytes[1] << 8));
  return true;
}

// Seeks where the stream allows (past the end too: the loader then finds no
// pixel data); a pipe is read and discarded instead.
void skipBytes(std::FILE* file, long count) {
  if (count == 0 || std::fseek(file, count, SEEK_CUR) == 0) return;
  std::uint8_t discard[512];
  while (count > 0) {
    const auto chunk = static_cast<std::size_t>(
        count < long{sizeof discard} ? count : long{sizeof discard});
    if (std::fread(discard, 1, chunk, file) != chunk) return;
    count -= static_cast<long>(chunk);
  }
}

}  // namespace

bool readTargaHeader(std::FILE* file, TargaImage& image) {
  const bool complete =
      readByte(file, image.idLength) && readByte(file, image.colorMapType) &&
      readByte(file, image.imageType) &&
      readShort(file, image.colorMapFirstEntry) &&
      readShort(file, image.colorMapLength) &&
      readByte(file, image.colorMapEntrySize) &&
      readShort(file, image.xOrigin) && readShort(file, image.yOrigin) &&
      readShort(file, image.width) && readShort(file, image.height) &&
      readByte(file, image.pixelDepth) && readByte(file, image.imageDescriptor);
  if (!complete) return false;

  image.bytesPerPixel = image.pixelDepth / 8;
  // Worked out in 64 bits: 32767 * 32767 * 4 does not fit in 32.
  const std::int64_t size =
      std::int64_t{image.width} * image.height * image.bytesPerPixel;
  image.imageSize = size > std::numeric_limits<std::int32_t>::max()
                        ? -1
                        : static_cast<std::int32_t>(size);

  long skip = image.idLength;
  if (image.colorMapType == 1)
    skip += long{image.colorMapLength} * ((image.colorMapEntrySize + 7) / 8);
  skipBytes(file, skip);
  return true;
}

void releaseTargaPixels(TargaImage& image) {
  std::free(image.pixels);
  image.pixels = nullptr;
}
