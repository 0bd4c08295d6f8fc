// The decoder's checks: every combination of options over one input, each
// decode checked by itself, then the outcomes against each other and
// against what inspectTargaMemory reports of the same bytes.

#include "decode_checks.h"

#include <GL/gl.h>

#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "broken_promise.h"
#include "encode_checks.h"

namespace {

// A choice of options is six bits.
constexpr int honourOriginBit = 1;
constexpr int expandColourMapsBit = 2;
constexpr int expandSixteenBitBit = 4;
constexpr int fileChannelOrderBit = 8;
constexpr int alphaAsDeclaredBit = 16;
constexpr int fourChannelsBit = 32;
constexpr int optionChoices = 64;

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
  options.fileChannelOrder = (choice & fileChannelOrderBit) != 0;
  options.alphaAsDeclared = (choice & alphaAsDeclaredBit) != 0;
  options.fourChannels = (choice & fourChannelsBit) != 0;
  return options;
}

bool isGreyType(std::uint8_t imageType) {
  return imageType == 3 || imageType == 11;
}

// A colour format of `bytes` (3 or 4) bytes, in the order the options ask.
std::uint32_t colourFormat(int bytes, const TargaDecodeOptions& options) {
  if (options.fileChannelOrder) return bytes == 4 ? GL_BGRA : GL_BGR;
  return bytes == 4 ? GL_RGBA : GL_RGB;
}

// Whether a decode may hand out the record's format for its header, flags
// and options: colour-mapped images only when expanded, as RGBA for 32-bit
// entries and RGB otherwise; true colour as RGBA at 32 bits, RGB at 24, and
// RGB at 15 or 16 only when expanded; greyscale below 24 bits in the format
// the grey flags pick, luminance first, but luminance-alpha at 2 bytes a
// pixel. With fourChannels every format has four bytes (GL_RGBA, or GL_BGRA
// for colour in file order); with fileChannelOrder colour is GL_BGR(A);
// with alphaAsDeclared a 16-bit pixel or map entry may gain an alpha
// channel.
bool formatAllowed(const TargaImage& image, LoadFlags flags,
                   const TargaDecodeOptions& options) {
  const bool grey = isGreyType(image.imageType);
  if (grey && image.pixelDepth >= 24) return false;  // no agreed meaning
  if (options.fourChannels)
    return image.format == (grey ? GL_RGBA : colourFormat(4, options));
  const bool topBit =
      options.alphaAsDeclared && (image.imageType == 1 || image.imageType == 9
                                      ? image.colorMapEntrySize == 16
                                      : image.pixelDepth == 16);
  switch (image.imageType) {
    case 1:
    case 9:
      return options.expandColourMaps &&
             (image.format ==
                  colourFormat(image.colorMapEntrySize == 32 ? 4 : 3,
                               options) ||
              (topBit && image.format == colourFormat(4, options)));
    case 2:
    case 10:
      if (image.pixelDepth == 32)
        return image.format == colourFormat(4, options);
      if (image.pixelDepth == 24)
        return image.format == colourFormat(3, options);
      return options.expandSixteenBit &&
             (image.pixelDepth == 15 || image.pixelDepth == 16) &&
             (image.format == colourFormat(3, options) ||
              (topBit && image.format == colourFormat(4, options)));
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
    case GL_BGR:
      return 3;
    case GL_RGBA:
    case GL_BGRA:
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

// Builds the chain below a decoded image, the options picked by `choice`:
// an image with pixels gets every level at OpenGL's size for it, each of
// whose bytes is read; an empty one is refused with no level allocated.
void checkMipmaps(const TargaImage& image, int choice) {
  TargaMipmapOptions options;
  options.linearLight = (choice & 1) != 0;
  options.alphaWeighted = (choice & 2) == 0;
  options.alphaCoverageReference = (choice & 4) ? choice * 4 - 1 : -1;
  const int count = targaMipmapCount(image.width, image.height);
  TargaImage levels[16] = {};
  const TargaStatus status = buildTargaMipmaps(image, levels, count, options);
  if (image.width < 1 || image.height < 1) {
    require(status == TargaStatus::invalidImageRecord,
            "no chain below an empty image");
    return;
  }
  require(status == TargaStatus::ok || status == TargaStatus::outOfMemory,
          "a chain below every image with pixels");
  std::int32_t width = image.width;
  std::int32_t height = image.height;
  for (int i = 0; i < count; ++i) {
    TargaImage& level = levels[i];
    if (status != TargaStatus::ok) {
      require(level.pixels == nullptr, "no level kept after a refusal");
      continue;
    }
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    require(level.width == width && level.height == height &&
                level.format == image.format &&
                level.bytesPerPixel == image.bytesPerPixel &&
                level.imageSize == width * height * image.bytesPerPixel,
            "every level at its size, of the image's format");
    readEveryByte(level.pixels, static_cast<std::size_t>(level.imageSize));
    releaseTargaPixels(level);
  }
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
// origin bits say: the bottom row first (the top row under `topRowFirst`)
// and every row left to right.
bool reorderedFrom(const TargaImage& honoured, const TargaImage& plain,
                   bool topRowFirst = false) {
  if (!sameDescription(honoured, plain)) return false;
  const auto width = static_cast<std::size_t>(plain.width);
  const auto height = static_cast<std::size_t>(plain.height);
  const auto bytes = static_cast<std::size_t>(plain.bytesPerPixel);
  const bool topFirst = plain.imageDescriptor & topFirstBit;
  const bool rightToLeft = plain.imageDescriptor & rightToLeftBit;
  for (std::size_t row = 0; row < height; ++row) {
    const std::size_t fromRow =
        topFirst != topRowFirst ? height - 1 - row : row;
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

// Whether `wider`, a decode asked for more bytes a pixel than `plain`, has
// its outcome: the same, or a refusal of a size that 4 bytes a pixel take
// beyond what a record describes, where fewer do not.
bool sameOutcomeOrTooWide(const Decode& wider, const Decode& plain) {
  if (wider.status == plain.status) return true;
  const std::int64_t pixels =
      std::int64_t{plain.image.width} * plain.image.height;
  return wider.status == TargaStatus::invalidImageSize &&
         pixels * 4 > std::numeric_limits<std::int32_t>::max();
}

bool hasAlphaChannel(std::uint32_t format) {
  return format == GL_RGBA || format == GL_BGRA || format == GL_LUMINANCE_ALPHA;
}

// Whether `ordered` is `plain` with fileChannelOrder: colour with bytes 0
// and 2 of each pixel exchanged and its format in B,G,R order, greyscale as
// it was.
bool inFileOrderOf(const Decode& ordered, const Decode& plain) {
  if (ordered.status != plain.status) return false;
  if (plain.status != TargaStatus::ok) return true;
  const TargaImage& a = ordered.image;
  const TargaImage& b = plain.image;
  if (isGreyType(b.imageType)) return sameImage(a, b);
  const std::uint32_t format = b.format == GL_RGB    ? GL_BGR
                               : b.format == GL_RGBA ? GL_BGRA
                                                     : b.format;
  if (a.format != format || a.width != b.width || a.height != b.height ||
      a.bytesPerPixel != b.bytesPerPixel || a.imageSize != b.imageSize)
    return false;
  const auto bytes = static_cast<std::size_t>(b.bytesPerPixel);
  for (std::size_t at = 0; at + bytes <= std::size_t(b.imageSize); at += bytes)
    if (a.pixels[at] != b.pixels[at + 2] ||
        a.pixels[at + 1] != b.pixels[at + 1] ||
        a.pixels[at + 2] != b.pixels[at] ||
        (bytes == 4 && a.pixels[at + 3] != b.pixels[at + 3]))
      return false;
  return true;
}

// Whether `four` is `plain` with fourChannels: every pixel widened to 4
// bytes (colour gets alpha 255; L becomes L, L, L, 255; A becomes 0, 0, 0,
// A; L, A becomes L, L, L, A).
bool widenedFrom(const Decode& four, const Decode& plain) {
  if (four.status != plain.status) return sameOutcomeOrTooWide(four, plain);
  if (plain.status != TargaStatus::ok) return true;
  const TargaImage& a = four.image;
  const TargaImage& b = plain.image;
  const bool bgr = b.format == GL_BGR || b.format == GL_BGRA;
  if (a.format != (bgr ? GL_BGRA : GL_RGBA) || a.bytesPerPixel != 4 ||
      a.width != b.width || a.height != b.height)
    return false;
  const auto count = static_cast<std::size_t>(b.width) * b.height;
  const auto bytes = static_cast<std::size_t>(b.bytesPerPixel);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* in = b.pixels + i * bytes;
    std::uint8_t want[4];
    if (b.format == GL_LUMINANCE)
      want[0] = want[1] = want[2] = in[0], want[3] = 255;
    else if (b.format == GL_ALPHA)
      want[0] = want[1] = want[2] = 0, want[3] = in[0];
    else if (b.format == GL_LUMINANCE_ALPHA)
      want[0] = want[1] = want[2] = in[0], want[3] = in[1];
    else
      want[0] = in[0], want[1] = in[1], want[2] = in[2],
      want[3] = bytes == 4 ? in[3] : 255;
    if (std::memcmp(a.pixels + 4 * i, want, 4) != 0) return false;
  }
  return true;
}

// Whether `declared` is `plain` with alphaAsDeclared, as `info` (what
// inspectTargaMemory read) says the file declares its alpha: the colour
// bytes alike, and an alpha channel kept as stored when declared alpha or,
// undeclared, when not 0 everywhere; 255 everywhere when declared none or
// undefined, or undeclared and 0 everywhere. A 3-byte colour image may gain
// an alpha channel of 255 and 0 only where a top bit can be alpha.
bool alphaSettledFrom(const Decode& declared, const Decode& plain,
                      const TargaFileInfo& info) {
  if (declared.status != plain.status)
    return sameOutcomeOrTooWide(declared, plain);
  if (plain.status != TargaStatus::ok) return true;
  const TargaImage& a = declared.image;
  const TargaImage& b = plain.image;
  const TargaAlphaKind kind = info.alphaKind;
  const bool opacity =
      kind == TargaAlphaKind::straight || kind == TargaAlphaKind::premultiplied;
  const bool undeclared = kind == TargaAlphaKind::unknown;
  if (!hasAlphaChannel(b.format) && a.bytesPerPixel == b.bytesPerPixel)
    return sameImage(a, b);
  const auto count = static_cast<std::size_t>(b.width) * b.height;
  const auto inBytes = static_cast<std::size_t>(b.bytesPerPixel);
  const auto outBytes = static_cast<std::size_t>(a.bytesPerPixel);
  const bool gained = !hasAlphaChannel(b.format);
  if (gained && (outBytes != 4 || inBytes != 3 ||
                 !(opacity || (undeclared && (b.imageDescriptor & 0x0F) == 1))))
    return false;
  if (!gained && (a.format != b.format || outBytes != inBytes)) return false;
  bool allZero = true;
  for (std::size_t i = 0; i < count && !gained; ++i)
    allZero = allZero && b.pixels[i * inBytes + inBytes - 1] == 0;
  const bool kept = opacity || (undeclared && !allZero);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* in = b.pixels + i * inBytes;
    const std::uint8_t* out = a.pixels + i * outBytes;
    const std::size_t colour = gained ? 3 : inBytes - 1;
    if (std::memcmp(in, out, colour) != 0) return false;
    const std::uint8_t alpha = out[outBytes - 1];
    if (gained ? (alpha != 0 && alpha != 255)
               : alpha != (kept ? in[inBytes - 1] : 255))
      return false;
  }
  return true;
}

// Whether a decode's record holds the header inspectTargaMemory read.
bool sameHeader(const TargaImage& image, const TargaInfo& header) {
  return image.idLength == header.idLength &&
         image.colorMapType == header.colorMapType &&
         image.imageType == header.imageType &&
         image.colorMapFirstEntry == header.colorMapFirstEntry &&
         image.colorMapLength == header.colorMapLength &&
         image.colorMapEntrySize == header.colorMapEntrySize &&
         image.xOrigin == header.xOrigin && image.yOrigin == header.yOrigin &&
         image.width == header.width && image.height == header.height &&
         image.pixelDepth == header.pixelDepth &&
         image.imageDescriptor == header.imageDescriptor;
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
      // topRowFirst wins over honourOrigin: on too for the half of the
      // choices with fileChannelOrder, which has no bearing on rows.
      TargaDecodeOptions topFirst = optionsOf(choice);
      topFirst.topRowFirst = true;
      topFirst.honourOrigin = (choice & fileChannelOrderBit) != 0;
      Decode top = decode(copy.get(), size, flags, topFirst);
      require(top.status == plain.status &&
                  (plain.status != TargaStatus::ok ||
                   reorderedFrom(top.image, plain.image, true)),
              "topRowFirst reorders rows and columns, the top row first");
      releaseTargaPixels(top.image);
    }
    if (!(choice & expandColourMapsBit) && !colourMapped)
      require(sameOutcome(plain, decodes[choice | expandColourMapsBit]),
              "expandColourMaps changes only colour-mapped images");
    if (!(choice & expandSixteenBitBit) && !sixteenBit)
      require(sameOutcome(plain, decodes[choice | expandSixteenBitBit]),
              "expandSixteenBit changes only 15- and 16-bit true colour");
  }

  TargaFileInfo info;
  const TargaStatus inspected = inspectTargaMemory(copy.get(), size, info);
  require((inspected == TargaStatus::ok) == header &&
              (inspected == TargaStatus::ok ||
               inspected == TargaStatus::headerTooShort),
          "inspect succeeds exactly when there is a header");
  require(info.hasExtension ? info.hasFooter
                            : info.alphaKind == TargaAlphaKind::unknown,
          "an alpha kind only from an extension area, found by a footer");
  for (int choice = 0; choice < optionChoices; ++choice) {
    const Decode& plain = decodes[choice];
    require(
        plain.status != TargaStatus::ok || sameHeader(plain.image, info.header),
        "inspect reads the header a decode reads");
    if (!(choice & fileChannelOrderBit))
      require(inFileOrderOf(decodes[choice | fileChannelOrderBit], plain),
              "fileChannelOrder exchanges blue and red of colour, and only "
              "that");
    if (!(choice & fourChannelsBit))
      require(widenedFrom(decodes[choice | fourChannelsBit], plain),
              "fourChannels widens every pixel to four bytes");
    if (!(choice & (alphaAsDeclaredBit | fourChannelsBit)))
      require(
          alphaSettledFrom(decodes[choice | alphaAsDeclaredBit], plain, info),
          "alphaAsDeclared settles the alpha as inspect reads it");
    if (plain.status == TargaStatus::ok) {
      checkEncodesBack(plain.image, choice);
      checkMipmaps(plain.image, choice);
      checkCompressesIntoBlocks(plain.image);
    }
  }
  for (Decode& done : decodes) releaseTargaPixels(done.image);
}
