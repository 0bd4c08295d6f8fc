/*
 * Runs a decode on a record prefilled with markers and turns the outcome into plain values that
 * outlive the decoder's buffer. Both decode functions start from a fresh marked record, so a field
 * the decoder leaves alone still shows its marker, and both finish in the same helper, which
 * copies the pixels and then releases them. Two such outcomes can then be compared field by field,
 * whichever source they came from.
 */
#include "decode_results.h"

#include <sstream>

namespace {

// A buffer the record holds before each decode, which the decode must drop
// without freeing. Never written.
std::uint8_t heldBuffer[1];

DecodeResult keep(TargaStatus status, TargaImage& image) {
  DecodeResult result{status, image, PixelsAfter::null, {}};
  // This test comes before the plain non-null one because the held buffer is a static array: taken
  // for a handed-out buffer, it would be read and released.
  if (image.pixels == heldBuffer) {
    result.pixelsAfter = PixelsAfter::held;
  } else if (image.pixels) {
    result.pixelsAfter = PixelsAfter::handedOut;
    // A size of zero or less, such as the negative marker, would give an empty or reversed range,
    // so no bytes are copied.
    if (image.imageSize > 0)
      result.pixels.assign(image.pixels, image.pixels + image.imageSize);
    releaseTargaPixels(image);
  }
  return result;
}

template <typename Value>
void compare(std::ostringstream& out, const char* name, Value a, Value b) {
  // An empty stream means no difference so far, so only the first one is written. The unary plus
  // promotes byte fields to int: 0xA1 prints as 161, not as a character.
  if (out.tellp() == 0 && a != b)
    out << name << ": " << +a << " against " << +b;
}

}  // namespace

TargaImage markedRecord() {
  TargaImage image{};
  image.idLength = 0xA1;
  image.colorMapType = 0xA2;
  image.imageType = 0xA3;
  image.colorMapFirstEntry = -0x5A5A;
  image.colorMapLength = 0xA5A5;
  image.colorMapEntrySize = 0xA6;
  image.xOrigin = -0x5858;
  image.yOrigin = -0x5757;
  image.width = -0x5656;
  image.height = -0x5555;
  image.pixelDepth = 0xAB;
  image.imageDescriptor = 0xAC;
  image.bytesPerPixel = -0x5353;
  image.imageSize = -0x5252;
  image.format = formatMarker;
  image.pixels = heldBuffer;
  return image;
}

DecodeResult decodeFromMemory(const Bytes& bytes, LoadFlags flags,
                              const TargaDecodeOptions& options) {
  TargaImage image = markedRecord();
  const TargaStatus status =
      decodeTargaMemory(bytes.data(), bytes.size(), image, flags, options);
  return keep(status, image);
}

DecodeResult decodeFromFile(const std::string& path, LoadFlags flags,
                            const TargaDecodeOptions& options) {
  TargaImage image = markedRecord();
  const TargaStatus status =
      decodeTargaFile(path.c_str(), image, flags, options);
  return keep(status, image);
}

std::string differenceBetween(const DecodeResult& a, const DecodeResult& b) {
  std::ostringstream out;
  if (a.status != b.status)
    out << "status: \"" << targaStatusMessage(a.status) << "\" against \""
        << targaStatusMessage(b.status) << "\"";
  const TargaInfo& x = a.record;
  const TargaInfo& y = b.record;
  compare(out, "idLength", x.idLength, y.idLength);
  compare(out, "colorMapType", x.colorMapType, y.colorMapType);
  compare(out, "imageType", x.imageType, y.imageType);
  compare(out, "colorMapFirstEntry", x.colorMapFirstEntry,
          y.colorMapFirstEntry);
  compare(out, "colorMapLength", x.colorMapLength, y.colorMapLength);
  compare(out, "colorMapEntrySize", x.colorMapEntrySize, y.colorMapEntrySize);
  compare(out, "xOrigin", x.xOrigin, y.xOrigin);
  compare(out, "yOrigin", x.yOrigin, y.yOrigin);
  compare(out, "width", x.width, y.width);
  compare(out, "height", x.height, y.height);
  compare(out, "pixelDepth", x.pixelDepth, y.pixelDepth);
  compare(out, "imageDescriptor", x.imageDescriptor, y.imageDescriptor);
  compare(out, "bytesPerPixel", x.bytesPerPixel, y.bytesPerPixel);
  compare(out, "imageSize", x.imageSize, y.imageSize);
  compare(out, "format", x.format, y.format);
  // The scoped enum has no unary plus, hence the casts; "1 against 2" means held against handed
  // out.
  compare(out, "pixels after the decode", static_cast<int>(a.pixelsAfter),
          static_cast<int>(b.pixelsAfter));
  if (out.tellp() == 0 && a.pixels != b.pixels) {
    // Stops at the shorter length too: 1 2 against 1 2 3 reports byte 2.
    std::size_t at = 0;
    while (at < a.pixels.size() && at < b.pixels.size() &&
           a.pixels[at] == b.pixels[at])
      ++at;
    out << "pixel bytes differ from byte " << at << " on";
  }
  return out.str();
}
