// The decoder's checks: every combination of options over one input, each
// decode checked by itself, then the eight outcomes against each other.

#include "decode_checks.h"

#include <GL/gl.h>

#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "broken_promise.h"
#include "encode_checks.h"

namespace {

// A choice of options is three bits.
constexpr int honourOriginBit = 1;
constexpr int expandColourMapsBit = 2;
constexpr int expandSixteenBitBit = 4;
constexpr int optionChoices = 8;

constexpr LoadFlags greyChoices[] = {
    0, LOAD_GREY_AS_LUMINANCE, LOAD_GREY_AS_ALPHA,
    LOAD_GREY_AS_LUMINANCE | LOAD_GREY_AS_ALPHA};

// The header bytes the cross-checks look at.
constexpr std::size_t headerBytes = 18;
constexpr std::size_t imageTypeAt = 2;
constexpr std::size_t pixelDepthAt = 16;

// The origin bits of the image descriptor.
constexpr std::uint8_t topFirstBit = 0x20;
constexpr std::uint8_t rightToLeftBit = 0x10;

// A format no decode hands out, set before each decode: a refusal must
// leave it.
constexpr std::uint32_t formatMarker = 0x5EED;

// What `pixels` holds before each decode: not a buffer, so a decode that
// freed it would be an AddressSanitizer finding, and one that left it in
// place on a refusal is seen.
std::uint8_t notABuffer;

// Where readEveryByte leaves its sum.
volatile unsigned byteSum;

struct Decode {
  TargaStatus status;
  TargaImage image;
};

TargaDecodeOptions optionsOf(int choice) {
  TargaDecodeOptions options;
  options.honourOrigin = (choice & honourOriginBit) != 0;
  options.expandColourMaps = (choice & expandColourMapsBit) != 0;
  options.expandSixteenBit = (choice & expandSixteenBitBit) != 0;
  return options;
}

// Whether a decode may hand out the record's format for its header, flags
// and options: colour-mapped images only when expanded, as RGBA for 32-bit
// entries and RGB otherwise; true colour as RGBA at 32 bits, RGB at 24, and
// RGB at 15 or 16 only when expanded; greyscale below 24 bits in the format
// the grey flags pick, luminance first, but luminance-alpha at 2 bytes a
// pixel.
bool formatAllowed(const TargaImage& image, LoadFlags flags,
                   const TargaDecodeOptions& options) {
  switch (image.imageType) {
    case 1:
    case 9:
      return options.expandColourMaps &&
             image.format == (image.colorMapEntrySize == 32 ? GL_RGBA : GL_RGB);
    case 2:
    case 10:
      if (image.pixelDepth == 32) return image.format == GL_RGBA;
      if (image.pixelDepth == 24) return image.format == GL_RGB;
      return options.expandSixteenBit &&
             (image.pixelDepth == 15 || image.pixelDepth == 16) &&
             image.format == GL_RGB;
    case 3:
    case 11:
      if (image.pixelDepth >= 24) return false;  // no agreed meaning
      if (image.pixelDepth / 8 == 2)
        return (flags & (LOAD_GREY_AS_LUMINANCE | LOAD_GREY_AS_ALPHA)) &&
               image.format == GL_LUMINANCE_ALPHA;
      if (flags & LOAD_GREY_AS_LUMINANCE) return image.format == GL_LUMINANCE;
      return (flags & LOAD_GREY_AS_ALPHA) && image.format == GL_ALPHA;
    default:
      return false;
  }
}

// The bytes of a pixel of the record's format: greyscale pixels keep the
// file's whole bytes.
std::int32_t pixelBytesOf(const TargaImage& image) {
  switch (image.format) {
    case GL_RGB:
      return 3;
    case GL_RGBA:
      return 4;
    case GL_LUMINANCE:
    case GL_ALPHA:
    case GL_LUMINANCE_ALPHA:
      return image.pixelDepth / 8;
    default:
      return -1;
  }
}

// Reads every byte, keeping the sum where the optimiser cannot drop it, so
// a buffer shorter than its imageSize is a sanitizer finding.
void readEveryByte(const std::uint8_t* bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  byteSum = sum;
}

void requireWholeImage(const TargaImage& image, LoadFlags flags,
                       const TargaDecodeOptions& options) {
  require(image.pixels != nullptr && image.pixels != &notABuffer,
          "a fresh buffer after a decode");
  require(formatAllowed(image, flags, options),
          "a format the image type, grey flags and options allow");
  require(
      image.bytesPerPixel >= 1 && image.bytesPerPixel == pixelBytesOf(image),
      "bytesPerPixel of the format");
  require(image.width >= 0 && image.height >= 0, "sides after a decode");
  require(std::int64_t{image.imageSize} ==
              std::int64_t{image.width} * image.height * image.bytesPerPixel,
          "imageSize after a decode");
  readEveryByte(image.pixels, static_cast<std::size_t>(image.imageSize));
}

void requireRefusal(const Decode& outcome) {
  require(outcome.image.pixels == nullptr, "no pixels after a refusal");
  require(outcome.image.format == formatMarker,
          "format untouched by a refusal");
  require(outcome.status != TargaStatus::fileNotFound,
          "no file to be missing in memory");
  const char* message = targaStatusMessage(outcome.status);
  const char* unknown = targaStatusMessage(static_cast<TargaStatus>(
      std::numeric_limits<std::underlying_type_t<TargaStatus>>::max()));
  require(message[0] != '\0' && std::strcmp(message, unknown) != 0,
          "a message for every refusal");
}

Decode decode(const std::uint8_t* bytes, std::size_t size, LoadFlags flags,
              const TargaDecodeOptions& options) {
  Decode result{};
  result.image.pixels = &notABuffer;
  result.image.format = formatMarker;
  result.status = decodeTargaMemory(bytes, size, result.image, flags, options);
  if (result.status == TargaStatus::ok)
    requireWholeImage(result.image, flags, options);
  else
    requireRefusal(result);
  return result;
}

bool sameOutcome(const Decode& a, const Decode& b) {
  return a.status == b.status &&
         (a.status != TargaStatus::ok || sameImage(a.image, b.image));
}

// Whether `honoured` is `plain` with its rows and columns reordered as the
// origin bits say: the bottom row first and every row left to right.
bool reorderedFrom(const TargaImage& honoured, const TargaImage& plain) {
  if (!sameDescription(honoured, plain)) return false;
  const auto width = static_cast<std::size_t>(plain.width);
  const auto height = static_cast<std::size_t>(plain.height);
  const auto bytes = static_cast<std::size_t>(plain.bytesPerPixel);
  const bool topFirst = plain.imageDescriptor & topFirstBit;
  const bool rightToLeft = plain.imageDescriptor & rightToLeftBit;
  for (std::size_t row = 0; row < height; ++row) {
    const std::size_t fromRow = topFirst ? height - 1 - row : row;
    for (std::size_t column = 0; column < width; ++column) {
      const std::size_t fromColumn = rightToLeft ? width - 1 - column : column;
      if (std::memcmp(honoured.pixels + (row * width + column) * bytes,
                      plain.pixels + (fromRow * width + fromColumn) * bytes,
                      bytes) != 0)
        return false;
    }
  }
  return true;
}

}  // namespace

LoadFlags greyFlagsFor(std::size_t size) { return greyChoices[size % 4]; }

bool sameDescription(const TargaImage& a, const TargaImage& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format &&
         a.bytesPerPixel == b.bytesPerPixel && a.imageSize == b.imageSize;
}

bool sameImage(const TargaImage& a, const TargaImage& b) {
  return sameDescription(a, b) &&
         std::memcmp(a.pixels, b.pixels,
                     static_cast<std::size_t>(a.imageSize)) == 0;
}

void checkDecodes(const std::uint8_t* data, std::size_t size) {
  // Exactly the input's bytes on the heap (libFuzzer's own buffer may be
  // larger, and a replayed one is), so a read past them is a finding.
  const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);

  const LoadFlags flags = greyFlagsFor(size);
  Decode decodes[optionChoices];
  for (int choice = 0; choice < optionChoices; ++choice)
    decodes[choice] = decode(copy.get(), size, flags, optionsOf(choice));
  require(size == 0 || std::memcmp(copy.get(), data, size) == 0,
          "the input left as it was");

  const bool header = size >= headerBytes;
  const std::uint8_t type = header ? data[imageTypeAt] : 0;
  const std::uint8_t depth = header ? data[pixelDepthAt] : 0;
  const bool colourMapped = type == 1 || type == 9;
  const bool sixteenBit =
      (type == 2 || type == 10) && (depth == 15 || depth == 16);
  for (int choice = 0; choice < optionChoices; ++choice) {
    const Decode& plain = decodes[choice];
    if (!(choice & honourOriginBit)) {
      const Decode& honoured = decodes[choice | honourOriginBit];
      require(honoured.status == plain.status,
              "the same outcome whichever the row order");
      require(plain.status != TargaStatus::ok ||
                  reorderedFrom(honoured.image, plain.image),
              "honourOrigin reorders rows and columns as the origin says");
    }
    if (!(choice & expandColourMapsBit) && !colourMapped)
      require(sameOutcome(plain, decodes[choice | expandColourMapsBit]),
              "expandColourMaps changes only colour-mapped images");
    if (!(choice & expandSixteenBitBit) && !sixteenBit)
      require(sameOutcome(plain, decodes[choice | expandSixteenBitBit]),
              "expandSixteenBit changes only 15- and 16-bit true colour");
  }
  for (int choice = 0; choice < optionChoices; ++choice) {
    if (decodes[choice].status == TargaStatus::ok)
      checkEncodesBack(decodes[choice].image, choice);
  }
  for (Decode& done : decodes) releaseTargaPixels(done.image);
}
