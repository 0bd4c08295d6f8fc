// TGA header reader and pixel-buffer release.

#include <cstdlib>
#include <limits>

#include "base/header_fields.h"
#include "tgaload/decode.h"

namespace tgaload_detail {
namespace {

// Each field is taken by itself so the record's layout need not match the
// packed layout of the file.
struct FieldReader {
  const std::uint8_t* bytes;
  int got;
  // Offset of the next unread byte; a take that would pass `got` fails and leaves it where it was.
  int at;

  bool take(std::uint8_t& field) {
    if (at + 1 > got) return false;
    field = bytes[at++];
    return true;
  }

  // Chosen for every field type other than std::uint8_t, so the field's type alone decides that
  // two bytes are consumed.
  template <typename Field>
  bool take(Field& field) {
    if (at + 2 > got) return false;
    field = static_cast<Field>(word16(bytes + at));
    at += 2;
    return true;
  }
};

}  // namespace

bool readHeaderFields(ByteSource& source, TargaInfo& info) {
  std::uint8_t bytes[headerBytes];
  const auto got = static_cast<int>(readBytes(source, bytes, headerBytes));
  FieldReader in{bytes, got, 0};
  // && runs left to right and stops at the first failure, so this order must stay the file's
  // order; after a short read the remaining fields keep their old values.
  const bool complete =
      in.take(info.idLength) && in.take(info.colorMapType) &&
      in.take(info.imageType) && in.take(info.colorMapFirstEntry) &&
      in.take(info.colorMapLength) && in.take(info.colorMapEntrySize) &&
      in.take(info.xOrigin) && in.take(info.yOrigin) && in.take(info.width) &&
      in.take(info.height) && in.take(info.pixelDepth) &&
      in.take(info.imageDescriptor);
  if (!complete) return false;

  info.bytesPerPixel = info.pixelDepth / 8;
  // Worked out in 64 bits: 32767 * 32767 * 4 does not fit in 32.
  const std::int64_t size =
      std::int64_t{info.width} * info.height * info.bytesPerPixel;
  const bool fits = info.width >= 0 && info.height >= 0 &&
                    size <= std::numeric_limits<std::int32_t>::max();
  // The -1 marks a size that cannot be used: wholePixels and allocateZeroed both refuse a negative
  // imageSize.
  info.imageSize = fits ? static_cast<std::int32_t>(size) : -1;
  return true;
}

std::uint64_t colourMapBytes(const TargaInfo& info) {
  if (info.colorMapType != 1) return 0;
  // Entry bits round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes.
  return std::uint64_t{info.colorMapLength} *
         ((info.colorMapEntrySize + 7u) / 8u);
}

}  // namespace tgaload_detail

bool readTargaHeader(std::FILE* file, TargaImage& image) {
  using namespace tgaload_detail;
  ByteSource source = fileSource(file);
  if (!readHeaderFields(source, image)) return false;
  // Leaves the stream at the first pixel byte, where readTargaPixels starts reading.
  skipBytes(source, image.idLength + colourMapBytes(image));
  return true;
}

void releaseTargaPixels(TargaImage& image) {
  std::free(image.pixels);
  // Nulling the pointer makes a second release harmless, since free ignores null.
  image.pixels = nullptr;
}
