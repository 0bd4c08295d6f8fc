// Files written by outside programs (ImageMagick's convert, netpbm's
// pamtotga, Pillow) and a few built here for kinds no outside writer makes,
// decoded by decodeTargaFile and decodeTargaMemory under every combination of
// options and grey flags, must agree byte for byte with an independent
// decoder (stb_image or Pillow) put into the row order the options ask for:
// true colour at 15, 16, 24 and 32 bits, greyscale at 8 and 16, colour maps
// with 8- and 16-bit indices and 15-, 16-, 24- and 32-bit entries, raw and
// run-length encoded, every origin. The files are made at test time from
// pictures made here, so every run sees the same bytes. No OpenGL context
// exists in this process.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fixture_files.h"
#include "pillow_oracle.h"
#include "stdout_capture.h"
#include "tgaload/tgaload.h"
#include "tool_files.h"

namespace {

enum class Oracle : std::uint8_t { stbImage, pillow, none };

// What a file must be for its case to cover what it is meant to, and who
// decodes it for comparison.
struct FileKind {
  std::uint8_t imageType;
  std::uint8_t pixelDepth;
  std::uint8_t mapEntryBits;  // 0: no colour map
  std::uint8_t origin;        // the descriptor's bits 4 and 5
  Oracle oracle;              // none: no decode of it is expected to succeed
};

constexpr std::uint8_t fromTop = 0x20;
constexpr std::uint8_t fromRight = 0x10;
constexpr std::uint32_t earlierFormat = 0xF00D;

bool isColourMapped(const FileKind& kind) {
  return kind.imageType == 1 || kind.imageType == 9;
}

bool isGrey(const FileKind& kind) {
  return kind.imageType == 3 || kind.imageType == 11;
}

bool isFiveBit(std::uint8_t bits) { return bits == 15 || bits == 16; }

// Channels of the decoded image: grey keeps its bytes, 32-bit pixels or map
// entries give RGBA, everything else RGB.
int decodedChannels(const FileKind& kind) {
  if (isGrey(kind)) return kind.pixelDepth / 8;
  if (isColourMapped(kind)) return kind.mapEntryBits == 32 ? 4 : 3;
  return kind.pixelDepth == 32 ? 4 : 3;
}

// The outcome a decode of a file of `kind` must have.
TargaStatus expectedStatus(const FileKind& kind,
                           const TargaDecodeOptions& options, LoadFlags flags) {
  if (isColourMapped(kind)) {
    if (!options.expandColourMaps) return TargaStatus::colourMapsUnsupported;
    const std::uint8_t bits = kind.mapEntryBits;
    return isFiveBit(bits) || bits == 24 || bits == 32
               ? TargaStatus::ok
               : TargaStatus::unsupportedColourMap;
  }
  if (isGrey(kind))
    return flags & (LOAD_GREY_AS_LUMINANCE | LOAD_GREY_AS_ALPHA)
               ? TargaStatus::ok
               : TargaStatus::greyscaleNeedsFlag;
  if (isFiveBit(kind.pixelDepth) && !options.expandSixteenBit)
    return kind.imageType == 2 ? TargaStatus::unsupportedRgbFormat
                               : TargaStatus::unsupportedCompressedRgbFormat;
  return TargaStatus::ok;
}

std::uint32_t expectedFormat(int channels, bool grey, LoadFlags flags,
                             const TargaDecodeOptions& options) {
  if (options.fourChannels)
    return options.fileChannelOrder && !grey ? GL_BGRA : GL_RGBA;
  if (grey && channels == 2) return GL_LUMINANCE_ALPHA;
  if (grey) return flags & LOAD_GREY_AS_LUMINANCE ? GL_LUMINANCE : GL_ALPHA;
  if (options.fileChannelOrder) return channels == 4 ? GL_BGRA : GL_BGR;
  return channels == 4 ? GL_RGBA : GL_RGB;
}

// Colour pixels with red and blue exchanged: the file's own order.
Bytes inFileChannelOrder(Bytes pixels, int channels) {
  const auto pixel = static_cast<std::size_t>(channels);
  for (std::size_t at = 0; at + pixel <= pixels.size(); at += pixel)
    std::swap(pixels[at], pixels[at + 2]);
  return pixels;
}

// Pixels of `channels` bytes widened to four: colour gets alpha 255, grey
// L becomes (L, L, L, 255), or (0, 0, 0, L) when `greyIsAlpha`, grey-alpha
// (L, L, L, A).
Bytes inFourChannels(const Bytes& pixels, int channels, bool greyIsAlpha) {
  Bytes out;
  const auto pixel = static_cast<std::size_t>(channels);
  for (std::size_t at = 0; at + pixel <= pixels.size(); at += pixel) {
    const std::uint8_t* p = &pixels[at];
    if (channels == 1 && greyIsAlpha)
      out.insert(out.end(), {0, 0, 0, p[0]});
    else if (channels == 1)
      out.insert(out.end(), {p[0], p[0], p[0], 255});
    else if (channels == 2)
      out.insert(out.end(), {p[0], p[0], p[0], p[1]});
    else
      out.insert(out.end(),
                 {p[0], p[1], p[2], std::uint8_t(channels == 4 ? p[3] : 255)});
  }
  return out;
}

// Both oracles widen a 5-bit channel v to v * 255 / 31; the decoder repeats
// its top bits instead, (v << 3) | (v >> 2), which differs by one for some
// v. Each oracle byte is taken back to its 5-bit value and widened the
// decoder's way; a byte that is no 5-bit value widened leaves the result
// short, so the comparison fails.
Bytes widenedAsTheDecoderDoes(const Bytes& oracle) {
  Bytes widened;
  for (const std::uint8_t byte : oracle) {
    for (int v = 0; v < 32; ++v) {
      if (v * 255 / 31 == byte) {
        widened.push_back(static_cast<std::uint8_t>((v << 3) | (v >> 2)));
        break;
      }
    }
  }
  return widened;
}

// `seen` (top row first, left to right) in the order a decode gives: the
// bottom row first and left to right with honourOrigin, otherwise the file's
// own order, which its origin bits give.
Bytes inDecodeOrder(const Bytes& seen, int width, int height, int channels,
                    std::uint8_t origin, bool honourOrigin) {
  const bool topFirst = !honourOrigin && (origin & fromTop);
  const bool rightToLeft = !honourOrigin && (origin & fromRight);
  const auto pixel = static_cast<std::size_t>(channels);
  Bytes ordered;
  for (int y = 0; y < height; ++y) {
    const int row = topFirst ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const int column = rightToLeft ? width - 1 - x : x;
      const auto at = (static_cast<std::size_t>(row) * width + column) * pixel;
      ordered.insert(ordered.end(), seen.begin() + static_cast<long>(at),
                     seen.begin() + static_cast<long>(at + pixel));
    }
  }
  return ordered;
}

// The oracle's decode of `file`, top row first, left to right, with 5-bit
// channels widened as the decoder widens them. Empty on a failure, which is
// reported.
Bytes oracleDecode(const FileKind& kind, const std::string& path,
                   const Bytes& file, int width, int height, int channels) {
  Bytes seen;
  if (kind.oracle == Oracle::stbImage) {
    int w = 0;
    int h = 0;
    int n = 0;
    stbi_uc* decoded = stbi_load_from_memory(
        file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
    if (!decoded) {
      ADD_FAILURE() << "stb_image refused the file: " << stbi_failure_reason();
      return {};
    }
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(n, channels);
    seen.assign(decoded, decoded + static_cast<std::size_t>(w) * h * n);
    stbi_image_free(decoded);
  } else {
    seen = decodeTgaWithPillow(path, pillowMode(channels));
    if (seen.empty()) {
      ADD_FAILURE() << "Pillow could not decode " << path;
      return {};
    }
  }
  const bool fiveBit = isColourMapped(kind) ? isFiveBit(kind.mapEntryBits)
                       : isGrey(kind)       ? false
                                            : isFiveBit(kind.pixelDepth);
  if (fiveBit) seen = widenedAsTheDecoderDoes(seen);
  if (seen.size() != static_cast<std::size_t>(width) * height * channels) {
    ADD_FAILURE() << "the oracle gave " << seen.size() << " bytes";
    return {};
  }
  return seen;
}

std::string describe(const TargaDecodeOptions& options, LoadFlags flags,
                     bool fromMemory) {
  std::string text = fromMemory ? "decodeTargaMemory" : "decodeTargaFile";
  if (options.honourOrigin) text += ", honourOrigin";
  if (options.expandColourMaps) text += ", expandColourMaps";
  if (options.expandSixteenBit) text += ", expandSixteenBit";
  if (options.fileChannelOrder) text += ", fileChannelOrder";
  if (options.fourChannels) text += ", fourChannels";
  if (flags & LOAD_GREY_AS_LUMINANCE) text += ", LOAD_GREY_AS_LUMINANCE";
  if (flags & LOAD_GREY_AS_ALPHA) text += ", LOAD_GREY_AS_ALPHA";
  return text;
}

// Checks that the file at `path` is of `kind`, then decodes it from the path
// and from memory under every combination of options but alphaAsDeclared
// (and, for
// greyscale, with no grey flag, the luminance flag and the alpha flag): a
// refusal where the options or flags exclude the file, the oracle's pixels
// in the expected order otherwise.
void expectDecodesAsTheOracle(const std::string& path, const FileKind& kind) {
  const Bytes file = readFile(path);
  ASSERT_GE(file.size(), 18u) << "no file written at " << path;
  ASSERT_EQ(file[2], kind.imageType);
  ASSERT_EQ(file[16], kind.pixelDepth);
  ASSERT_EQ(file[1], kind.mapEntryBits ? 1 : 0);
  if (kind.mapEntryBits) {
    ASSERT_EQ(file[7], kind.mapEntryBits);
  }
  ASSERT_EQ(file[17] & (fromTop | fromRight), kind.origin);

  const int width = file[12] | file[13] << 8;
  const int height = file[14] | file[15] << 8;
  const int channels = decodedChannels(kind);
  Bytes seen;
  if (kind.oracle != Oracle::none) {
    seen = oracleDecode(kind, path, file, width, height, channels);
    ASSERT_FALSE(seen.empty());
  }

  // A copy of exactly the file's size, so a read past it is one past the
  // allocation (the sanitizer build reports it).
  const Bytes exact(file.begin(), file.end());
  const std::initializer_list<LoadFlags> greyFlags = {0, LOAD_GREY_AS_LUMINANCE,
                                                      LOAD_GREY_AS_ALPHA};
  const std::initializer_list<LoadFlags> noFlags = {0};
  for (int choice = 0; choice < 32; ++choice) {
    TargaDecodeOptions options;
    options.honourOrigin = (choice & 1) != 0;
    options.expandColourMaps = (choice & 2) != 0;
    options.expandSixteenBit = (choice & 4) != 0;
    options.fileChannelOrder = (choice & 8) != 0;
    options.fourChannels = (choice & 16) != 0;
    Bytes expected = kind.oracle == Oracle::none
                         ? Bytes()
                         : inDecodeOrder(seen, width, height, channels,
                                         kind.origin, options.honourOrigin);
    if (options.fileChannelOrder && !isGrey(kind))
      expected = inFileChannelOrder(expected, channels);
    for (const LoadFlags flags : isGrey(kind) ? greyFlags : noFlags) {
      for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(describe(options, flags, fromMemory));
        TargaImage image{};
        image.format = earlierFormat;
        beginStdoutCapture();
        const TargaStatus status =
            fromMemory ? decodeTargaMemory(exact.data(), exact.size(), image,
                                           flags, options)
                       : decodeTargaFile(path.c_str(), image, flags, options);
        EXPECT_EQ(endStdoutCapture(), "");

        const TargaStatus wanted = expectedStatus(kind, options, flags);
        EXPECT_EQ(targaStatusMessage(status),
                  std::string(targaStatusMessage(wanted)));
        if (wanted != TargaStatus::ok) {
          EXPECT_EQ(image.pixels, nullptr);
          EXPECT_EQ(image.format, earlierFormat);
          releaseTargaPixels(image);
          continue;
        }
        ASSERT_EQ(status, TargaStatus::ok);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.imageType, kind.imageType);
        EXPECT_EQ(image.pixelDepth, kind.pixelDepth);
        EXPECT_EQ(image.imageDescriptor, file[17]);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        const int bytes = options.fourChannels ? 4 : channels;
        EXPECT_EQ(image.bytesPerPixel, bytes);
        EXPECT_EQ(image.format,
                  expectedFormat(channels, isGrey(kind), flags, options));
        ASSERT_EQ(image.imageSize, width * height * bytes);
        const bool greyIsAlpha =
            isGrey(kind) && !(flags & LOAD_GREY_AS_LUMINANCE);
        EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize),
                  options.fourChannels
                      ? inFourChannels(expected, channels, greyIsAlpha)
                      : expected);
        releaseTargaPixels(image);
      }
    }
  }
}

// The oracle's decode of `file` as R, G, B, A, top row first, left to right,
// with 5-bit channels widened as the decoder widens them: stb_image asked
// for 4 channels, or Pillow's pixels widened as fourChannels widens them.
// 16-bit pixels with an alpha bit are ImageMagick's, the one oracle here
// that reads the bit (stb_image and Pillow make them opaque).
Bytes oracleRgba(const FileKind& kind, const std::string& path,
                 const Bytes& file, int width, int height) {
  const bool alphaBit = !isColourMapped(kind) && !isGrey(kind) &&
                        kind.pixelDepth == 16 && (file[17] & 0x0F) == 1;
  Bytes seen;
  if (alphaBit) {
    seen = decodeWithImageMagick(path, width, height, 4);
  } else if (kind.oracle == Oracle::stbImage) {
    int w = 0;
    int h = 0;
    int n = 0;
    stbi_uc* decoded = stbi_load_from_memory(
        file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
    if (!decoded) return {};
    seen.assign(decoded, decoded + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(decoded);
  } else {
    const int channels = decodedChannels(kind);
    seen = inFourChannels(decodeTgaWithPillow(path, pillowMode(channels)),
                          channels, false);
  }
  const bool fiveBit = isColourMapped(kind) ? isFiveBit(kind.mapEntryBits)
                       : isGrey(kind)       ? false
                                            : isFiveBit(kind.pixelDepth);
  return fiveBit ? widenedAsTheDecoderDoes(seen) : seen;
}

// decodeTargaFileRGBA and decodeTargaMemoryRGBA give every file the oracle
// reads as the oracle's RGBA, whatever its kind, origin or encoding.
void expectRgbaAsTheOracle(const std::string& path, const FileKind& kind) {
  const Bytes file = readFile(path);
  const int width = file[12] | file[13] << 8;
  const int height = file[14] | file[15] << 8;
  const Bytes expected = oracleRgba(kind, path, file, width, height);
  ASSERT_EQ(expected.size(), std::size_t(width) * height * 4)
      << "the oracle's decode of " << path;
  for (const bool fromMemory : {false, true}) {
    SCOPED_TRACE(fromMemory ? "decodeTargaMemoryRGBA" : "decodeTargaFileRGBA");
    TargaImage image{};
    beginStdoutCapture();
    const TargaStatus status =
        fromMemory ? decodeTargaMemoryRGBA(file.data(), file.size(), image)
                   : decodeTargaFileRGBA(path.c_str(), image);
    EXPECT_EQ(endStdoutCapture(), "");
    ASSERT_EQ(status, TargaStatus::ok) << targaStatusMessage(status);
    EXPECT_EQ(image.format, std::uint32_t{GL_RGBA});
    EXPECT_EQ(image.bytesPerPixel, 4);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ASSERT_EQ(image.imageSize, width * height * 4);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), expected);
    releaseTargaPixels(image);
  }
}

enum class Picture : std::uint8_t { manyColours, fewColours };

Bytes pictureOf(Picture kind, int width, int height) {
  return kind == Picture::manyColours ? picture(width, height)
                                      : fewColourPicture(width, height);
}

// ---------------------------------------------------------------------------
// ImageMagick: convert <PAM with alpha> <options> <file>

struct ImageMagickCase {
  const char* name;
  int width;
  int height;
  Picture picture;
  const char* options;
  FileKind kind;
};

constexpr Oracle stb = Oracle::stbImage;
constexpr Oracle pil = Oracle::pillow;

const ImageMagickCase imageMagickCases[] = {
    {"raw 24 bits",
     13,
     7,
     Picture::manyColours,
     "-alpha off -type TrueColor",
     {2, 24, 0, 0, stb}},
    {"run-length 32 bits from the top",
     13,
     7,
     Picture::manyColours,
     "-type TrueColorAlpha -compress RLE -orient TopLeft",
     {10, 32, 0, fromTop, stb}},
    {"raw 32 bits from the top right",
     13,
     7,
     Picture::manyColours,
     "-type TrueColorAlpha -orient TopRight",
     {2, 32, 0, fromTop | fromRight, pil}},
    {"run-length 24 bits from the bottom right",
     13,
     7,
     Picture::manyColours,
     "-alpha off -type TrueColor -compress RLE -orient BottomRight",
     {10, 24, 0, fromRight, pil}},
    {"raw grey from the top",
     13,
     7,
     Picture::manyColours,
     "-alpha off -type Grayscale -orient TopLeft",
     {3, 8, 0, fromTop, stb}},
    {"run-length grey",
     13,
     7,
     Picture::manyColours,
     "-alpha off -type Grayscale -compress RLE",
     {11, 8, 0, 0, pil}},
    {"colour-mapped",
     13,
     7,
     Picture::fewColours,
     "-type Palette",
     {1, 8, 24, 0, stb}},
    {"run-length colour-mapped from the top",
     13,
     7,
     Picture::fewColours,
     "-type Palette -compress RLE -orient TopLeft",
     {9, 8, 24, fromTop, pil}},
    {"colour-mapped from the bottom right",
     13,
     7,
     Picture::fewColours,
     "-type Palette -orient BottomRight",
     {1, 8, 24, fromRight, pil}},
    {"16 bits",
     13,
     7,
     Picture::manyColours,
     "-alpha off -depth 5",
     {2, 16, 0, 0, pil}},
    {"run-length 16 bits with an alpha bit",
     13,
     7,
     Picture::manyColours,
     "-depth 5 -compress RLE",
     {10, 16, 0, 0, stb}},
    {"run-length 16 bits from the top right",
     13,
     7,
     Picture::manyColours,
     "-alpha off -depth 5 -compress RLE -orient TopRight",
     {10, 16, 0, fromTop | fromRight, pil}},
    {"wide run-length 32 bits from the top",
     301,
     3,
     Picture::manyColours,
     "-type TrueColorAlpha -compress RLE -orient TopLeft",
     {10, 32, 0, fromTop, stb}},
    {"wide run-length colour-mapped",
     301,
     3,
     Picture::fewColours,
     "-type Palette -compress RLE",
     {9, 8, 24, 0, stb}},
};

TEST(DecodeOracle, FilesFromImageMagickDecodeAsTheOraclesDecodeThem) {
  ASSERT_TRUE(commandExists("convert"))
      << "convert is missing: install the Debian package imagemagick";
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  int index = 0;
  for (const ImageMagickCase& c : imageMagickCases) {
    SCOPED_TRACE(c.name);
    const std::string name = "magick" + std::to_string(index++);
    const std::string source =
        writePam(name + ".pam", c.width, c.height,
                 pictureOf(c.picture, c.width, c.height), 4);
    const std::string path = fixturePath(name + ".tga");
    std::string command = "convert " + source;
    command.append(" ").append(c.options).append(" ").append(path);
    ASSERT_TRUE(runCommand(command)) << "convert failed: " << command;
    expectDecodesAsTheOracle(path, c.kind);
    if (c.kind.oracle != Oracle::none) expectRgbaAsTheOracle(path, c.kind);
  }
}

// ---------------------------------------------------------------------------
// netpbm: <program> <options> <PAM> > <file>; the input's name becomes an
// image ID field.

struct NetpbmCase {
  const char* name;
  const char* program;  // ppmtotga is pamtotga by its older name
  const char* options;
  int width;
  int height;
  Picture picture;
  int pamDepth;  // channels of the input: 1 grey, 3 RGB, 4 RGBA
  FileKind kind;
};

const NetpbmCase netpbmCases[] = {
    {"raw 24 bits",
     "pamtotga",
     "-rgb -norle",
     13,
     7,
     Picture::manyColours,
     3,
     {2, 24, 0, 0, stb}},
    {"run-length 24 bits",
     "ppmtotga",
     "-rgb",
     13,
     7,
     Picture::manyColours,
     3,
     {10, 24, 0, 0, pil}},
    {"raw 32 bits",
     "pamtotga",
     "-rgb -norle",
     13,
     7,
     Picture::manyColours,
     4,
     {2, 32, 0, 0, stb}},
    {"run-length 32 bits",
     "pamtotga",
     "-rgb",
     13,
     7,
     Picture::manyColours,
     4,
     {10, 32, 0, 0, pil}},
    {"raw grey",
     "pamtotga",
     "-mono -norle",
     13,
     7,
     Picture::manyColours,
     1,
     {3, 8, 0, 0, pil}},
    {"run-length grey",
     "pamtotga",
     "-mono",
     13,
     7,
     Picture::manyColours,
     1,
     {11, 8, 0, 0, stb}},
    {"colour-mapped",
     "pamtotga",
     "-cmap -norle",
     13,
     7,
     Picture::fewColours,
     3,
     {1, 8, 24, 0, stb}},
    {"run-length colour-mapped",
     "ppmtotga",
     "-cmap",
     13,
     7,
     Picture::fewColours,
     3,
     {9, 8, 24, 0, pil}},
    {"colour-mapped, 15-bit entries",
     "pamtotga",
     "-cmap16 -norle",
     13,
     7,
     Picture::fewColours,
     3,
     {1, 8, 15, 0, stb}},
    {"run-length colour-mapped, 15-bit entries",
     "pamtotga",
     "-cmap16",
     13,
     7,
     Picture::fewColours,
     3,
     {9, 8, 15, 0, stb}},
    {"wide run-length 32 bits",
     "pamtotga",
     "-rgb",
     301,
     3,
     Picture::manyColours,
     4,
     {10, 32, 0, 0, stb}},
    // A grey picture's map has 8-bit entries, a size the decoder refuses.
    {"run-length grey colour map, 8-bit entries",
     "pamtotga",
     "-cmap",
     13,
     7,
     Picture::fewColours,
     1,
     {9, 8, 8, 0, Oracle::none}},
};

TEST(DecodeOracle, FilesFromNetpbmDecodeAsTheOraclesDecodeThem) {
  ASSERT_TRUE(commandExists("pamtotga") && commandExists("ppmtotga"))
      << "pamtotga or ppmtotga is missing: install the Debian package netpbm";
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  int index = 0;
  for (const NetpbmCase& c : netpbmCases) {
    SCOPED_TRACE(c.name);
    const std::string name = "netpbm" + std::to_string(index++);
    const std::string source =
        writePam(name + ".pam", c.width, c.height,
                 pictureOf(c.picture, c.width, c.height), c.pamDepth);
    const std::string path = fixturePath(name + ".tga");
    std::string command = c.program;
    command.append(" ").append(c.options).append(" ").append(source);
    command.append(" > ").append(path);
    ASSERT_TRUE(runCommand(command)) << c.program << " failed: " << command;
    expectDecodesAsTheOracle(path, c.kind);
    if (c.kind.oracle != Oracle::none) expectRgbaAsTheOracle(path, c.kind);
  }
}

// ---------------------------------------------------------------------------
// Pillow: an RGBA picture converted to a mode and saved as TGA.

struct PillowCase {
  const char* name;
  int width;
  int height;
  Picture picture;
  const char* mode;
  bool runLength;
  bool topFirst;
  FileKind kind;
};

const PillowCase pillowCases[] = {
    {"RGB",
     13,
     7,
     Picture::manyColours,
     "RGB",
     false,
     false,
     {2, 24, 0, 0, stb}},
    {"RGB from the top",
     13,
     7,
     Picture::manyColours,
     "RGB",
     false,
     true,
     {2, 24, 0, fromTop, stb}},
    {"run-length RGB",
     13,
     7,
     Picture::manyColours,
     "RGB",
     true,
     false,
     {10, 24, 0, 0, pil}},
    {"RGBA from the top",
     13,
     7,
     Picture::manyColours,
     "RGBA",
     false,
     true,
     {2, 32, 0, fromTop, pil}},
    {"run-length RGBA",
     13,
     7,
     Picture::manyColours,
     "RGBA",
     true,
     false,
     {10, 32, 0, 0, stb}},
    {"L", 13, 7, Picture::manyColours, "L", false, false, {3, 8, 0, 0, stb}},
    {"run-length L from the top",
     13,
     7,
     Picture::manyColours,
     "L",
     true,
     true,
     {11, 8, 0, fromTop, pil}},
    // Grey with alpha: two bytes a pixel, grey then alpha.
    {"LA", 13, 7, Picture::manyColours, "LA", false, false, {3, 16, 0, 0, pil}},
    {"run-length LA from the top",
     13,
     7,
     Picture::manyColours,
     "LA",
     true,
     true,
     {11, 16, 0, fromTop, pil}},
    {"P", 13, 7, Picture::fewColours, "P", false, false, {1, 8, 24, 0, stb}},
    {"run-length P from the top",
     13,
     7,
     Picture::fewColours,
     "P",
     true,
     true,
     {9, 8, 24, fromTop, stb}},
    {"run-length P",
     13,
     7,
     Picture::fewColours,
     "P",
     true,
     false,
     {9, 8, 24, 0, pil}},
    {"wide run-length RGBA",
     301,
     3,
     Picture::manyColours,
     "RGBA",
     true,
     false,
     {10, 32, 0, 0, stb}},
};

TEST(DecodeOracle, FilesFromPillowDecodeAsTheOraclesDecodeThem) {
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  int index = 0;
  for (const PillowCase& c : pillowCases) {
    SCOPED_TRACE(c.name);
    const std::string name = "pillow" + std::to_string(index++) + ".tga";
    const std::string path =
        writeTgaWithPillow(pictureOf(c.picture, c.width, c.height), c.width,
                           c.height, c.mode, c.runLength, c.topFirst, name);
    ASSERT_FALSE(path.empty()) << "Pillow could not write " << name;
    expectDecodesAsTheOracle(path, c.kind);
    if (c.kind.oracle != Oracle::none) expectRgbaAsTheOracle(path, c.kind);
  }
}

// ---------------------------------------------------------------------------
// Kinds no outside writer here makes, built with the test TGA writer: 15-bit
// pixels, 16-bit pixels with the top bit set at random, maps of 32-bit
// entries, maps starting past index 0, and 16-bit indices.

struct HandMadeCase {
  const char* name;
  TgaFile file;
  FileKind kind;
};

constexpr int handWidth = 13;
constexpr int handHeight = 7;

// 2-byte values from the red and green bytes of picture(): its runs and its
// noise, the top bit included.
Bytes sixteenBitPixels() {
  const Bytes rgba = picture(handWidth, handHeight);
  Bytes words;
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    words.push_back(rgba[at]);
    words.push_back(rgba[at + 1]);
  }
  return words;
}

// Indices from first to first + entries - 1, taken from picture()'s bytes,
// `indexBytes` wide.
Bytes indices(int first, int entries, int indexBytes) {
  const Bytes rgba = picture(handWidth, handHeight);
  Bytes bytes;
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    const int index = first + (rgba[at] | rgba[at + 1] << 8) % entries;
    bytes.push_back(static_cast<std::uint8_t>(index));
    if (indexBytes == 2) bytes.push_back(static_cast<std::uint8_t>(index >> 8));
  }
  return bytes;
}

TgaFile colourMapped(std::uint8_t imageType, int first, int entries,
                     std::uint8_t entryBits, int indexBytes) {
  const Bytes pixels = indices(first, entries, indexBytes);
  TgaFile file = tgaImage(
      imageType, handWidth, handHeight,
      static_cast<std::uint8_t>(8 * indexBytes),
      imageType == 9 ? encodeRle(pixels, indexBytes, handWidth) : pixels);
  file.colorMapType = 1;
  file.colorMapFirstEntry = static_cast<std::uint16_t>(first);
  file.colorMapLength = static_cast<std::uint16_t>(entries);
  file.colorMapEntrySize = entryBits;
  file.colorMap =
      noiseBytes(static_cast<std::size_t>(entries) * ((entryBits + 7) / 8), 99);
  return file;
}

std::vector<HandMadeCase> handMadeCases() {
  TgaFile fifteen = tgaImage(10, handWidth, handHeight, 15,
                             encodeRle(sixteenBitPixels(), 2, handWidth));
  TgaFile sixteen = tgaImage(2, handWidth, handHeight, 16, sixteenBitPixels());
  sixteen.imageDescriptor = fromTop | fromRight;
  return {
      {"run-length 15 bits", fifteen, {10, 15, 0, 0, stb}},
      {"16 bits from the top right",
       sixteen,
       {2, 16, 0, fromTop | fromRight, pil}},
      // Pillow reads no 32-bit map; stb_image reads one, but takes the first
      // entry's index for a count of bytes to skip.
      {"32-bit map entries", colourMapped(1, 0, 20, 32, 1), {1, 8, 32, 0, stb}},
      {"24-bit map entries from index 7",
       colourMapped(1, 7, 20, 24, 1),
       {1, 8, 24, 0, pil}},
      {"run-length, 16-bit map entries from index 2",
       colourMapped(9, 2, 10, 16, 1),
       {9, 8, 16, 0, pil}},
      {"16-bit indices into 300 entries",
       colourMapped(1, 0, 300, 24, 2),
       {1, 16, 24, 0, stb}},
      {"run-length 16-bit indices into 300 entries",
       colourMapped(9, 0, 300, 24, 2),
       {9, 16, 24, 0, stb}},
  };
}

TEST(DecodeOracle, HandMadeFilesDecodeAsTheOraclesDecodeThem) {
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  int index = 0;
  for (const HandMadeCase& c : handMadeCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFixture(
        "handmade" + std::to_string(index++) + ".tga", tgaBytes(c.file));
    ASSERT_FALSE(path.empty());
    expectDecodesAsTheOracle(path, c.kind);
    if (c.kind.oracle != Oracle::none) expectRgbaAsTheOracle(path, c.kind);
  }
}

}  // namespace
