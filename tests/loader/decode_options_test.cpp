// The decode options on small hand-built images whose every pixel is known:
// honourOrigin and topRowFirst at each of the four origins, raw and
// run-length, colour maps expanded through
// every index and entry size they come in, 16-bit pixels widened, and what
// stays refused with the options and without them. No OpenGL context.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_results.h"
#include "fixture_files.h"
#include "tga_writer.h"
#include "tgaload/tgaload.h"

namespace {

TargaDecodeOptions optionsOf(bool honourOrigin, bool expandColourMaps,
                             bool expandSixteenBit) {
  TargaDecodeOptions options;
  options.honourOrigin = honourOrigin;
  options.expandColourMaps = expandColourMaps;
  options.expandSixteenBit = expandSixteenBit;
  return options;
}

const TargaDecodeOptions noOptions{};
const TargaDecodeOptions colourMaps = optionsOf(false, true, false);
const TargaDecodeOptions sixteenBit = optionsOf(false, false, true);

bool isRunLength(std::uint8_t imageType) { return imageType >= 9; }

// `pixels` (file order, `bytes` bytes each) as the pixel data of an image
// of `imageType`: raw, or in run-length packets.
Bytes pixelData(std::uint8_t imageType, const Bytes& pixels, int bytes,
                int width) {
  return isRunLength(imageType) ? encodeRle(pixels, bytes, width) : pixels;
}

// Pixels `order[0]`, `order[1]`, ... of `pixels` (`bytes` bytes each).
Bytes pick(const Bytes& pixels, int bytes, const std::vector<int>& order) {
  Bytes out;
  for (const int k : order)
    out.insert(out.end(), pixels.begin() + k * bytes,
               pixels.begin() + (k + 1) * bytes);
  return out;
}

void expectRefused(const DecodeResult& result, TargaStatus status,
                   const char* message) {
  EXPECT_EQ(result.status, status) << targaStatusMessage(result.status);
  EXPECT_STREQ(targaStatusMessage(result.status), message);
  EXPECT_EQ(result.pixelsAfter, PixelsAfter::null);
  EXPECT_EQ(result.record.format, formatMarker);
}

// ---------------------------------------------------------------------------
// honourOrigin

// Six distinct pixels of one kind, as the file holds them and as a decode
// gives them back.
struct PixelKind {
  const char* name;
  std::uint8_t rawType;  // the run-length type is rawType + 8
  std::uint8_t depth;
  LoadFlags flags;
  TargaDecodeOptions options;  // what the kind needs, besides honourOrigin
  Bytes colourMap;             // 24-bit entries, for a colour-mapped kind
  int fileBytes;
  Bytes filePixels;
  int decodedBytes;
  Bytes decodedPixels;
};

std::vector<PixelKind> pixelKinds() {
  return {
      {"greyscale, 1 byte",
       3,
       8,
       LOAD_GREY_AS_LUMINANCE,
       noOptions,
       {},
       1,
       {10, 11, 12, 13, 14, 15},
       1,
       {10, 11, 12, 13, 14, 15}},
      {"true colour, 3 bytes",
       2,
       24,
       0,
       noOptions,
       {},
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       3,
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}},
      {"true colour, 4 bytes",
       2,
       32,
       0,
       noOptions,
       {},
       4,
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
       4,
       {3,  2,  1,  4,  7,  6,  5,  8,  11, 10, 9,  12,
        15, 14, 13, 16, 19, 18, 17, 20, 23, 22, 21, 24}},
      // Entry e holds blue 16e + 1, green 16e + 2, red 16e + 3.
      {"colour-mapped, 1-byte indices into 3-byte entries",
       1,
       8,
       0,
       colourMaps,
       {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33,
        0x41, 0x42, 0x43, 0x51, 0x52, 0x53},
       1,
       {5, 0, 4, 1, 3, 2},
       3,
       {0x53, 0x52, 0x51, 0x03, 0x02, 0x01, 0x43, 0x42, 0x41, 0x13, 0x12, 0x11,
        0x33, 0x32, 0x31, 0x23, 0x22, 0x21}},
      // Red, green, blue, grey 1, grey 16 and black with the top bit set.
      {"16-bit, 2 bytes into 3",
       2,
       16,
       0,
       sixteenBit,
       {},
       2,
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04, 0x10, 0x42, 0x00, 0x80},
       3,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 8, 8, 8, 132, 132, 132, 0, 0, 0}},
  };
}

// Where each pixel of the file lands: the decoded buffer holds pixels
// order[0], order[1], ... of the file, for an image 3 wide and 2 high and
// for one 2 wide and 3 high, bottom row first (honourOrigin) and top row
// first (topRowFirst).
struct Origin {
  const char* name;
  std::uint8_t bits;  // bits 4 and 5 of the image descriptor
  std::vector<int> order3x2;
  std::vector<int> order2x3;
  std::vector<int> topFirst3x2;
  std::vector<int> topFirst2x3;
};

const Origin origins[] = {
    {"bottom-left",
     0x00,
     {0, 1, 2, 3, 4, 5},
     {0, 1, 2, 3, 4, 5},
     {3, 4, 5, 0, 1, 2},
     {4, 5, 2, 3, 0, 1}},
    {"bottom-right",
     0x10,
     {2, 1, 0, 5, 4, 3},
     {1, 0, 3, 2, 5, 4},
     {5, 4, 3, 2, 1, 0},
     {5, 4, 3, 2, 1, 0}},
    {"top-left",
     0x20,
     {3, 4, 5, 0, 1, 2},
     {4, 5, 2, 3, 0, 1},
     {0, 1, 2, 3, 4, 5},
     {0, 1, 2, 3, 4, 5}},
    {"top-right",
     0x30,
     {5, 4, 3, 2, 1, 0},
     {5, 4, 3, 2, 1, 0},
     {2, 1, 0, 5, 4, 3},
     {1, 0, 3, 2, 5, 4}},
};

// A file of `kind` at `origin`, 3 x 2 when `wide`, else 2 x 3.
Bytes originFile(const PixelKind& kind, const Origin& origin,
                 std::uint8_t imageType, bool wide) {
  const std::uint16_t width = wide ? 3 : 2;
  TgaFile file =
      tgaImage(imageType, width, wide ? 2 : 3, kind.depth,
               pixelData(imageType, kind.filePixels, kind.fileBytes, width));
  // The low bits hold the alpha depth; they do not move pixels.
  file.imageDescriptor = origin.bits | 0x08;
  if (!kind.colourMap.empty()) {
    file.colorMapType = 1;
    file.colorMapLength = 6;
    file.colorMapEntrySize = 24;
    file.colorMap = kind.colourMap;
  }
  return tgaBytes(file);
}

// Every kind at every origin, raw and run-length, 3 x 2 and 2 x 3.
template <typename Check>
void forEveryOrigin(Check check) {
  for (const PixelKind& kind : pixelKinds()) {
    for (const Origin& origin : origins) {
      for (const std::uint8_t imageType :
           {kind.rawType, std::uint8_t(kind.rawType + 8)}) {
        for (const bool wide : {true, false}) {
          SCOPED_TRACE(std::string(kind.name) + ", " + origin.name + ", type " +
                       std::to_string(imageType) +
                       (wide ? ", 3 x 2" : ", 2 x 3"));
          check(kind, origin, wide, originFile(kind, origin, imageType, wide));
        }
      }
    }
  }
}

TEST(DecodeOptions, HonourOriginPutsTheBottomRowFirstAndRowsLeftToRight) {
  const std::vector<int> fileOrder = {0, 1, 2, 3, 4, 5};
  forEveryOrigin([&](const PixelKind& kind, const Origin& origin, bool wide,
                     const Bytes& bytes) {
    TargaDecodeOptions options = kind.options;
    options.honourOrigin = true;
    const DecodeResult honoured = decodeFromMemory(bytes, kind.flags, options);
    ASSERT_EQ(honoured.status, TargaStatus::ok)
        << targaStatusMessage(honoured.status);
    EXPECT_EQ(honoured.pixels, pick(kind.decodedPixels, kind.decodedBytes,
                                    wide ? origin.order3x2 : origin.order2x3));
    EXPECT_EQ(honoured.record.imageDescriptor, origin.bits | 0x08);

    // Without the option, rows and columns stay in file order.
    options.honourOrigin = false;
    const DecodeResult asStored = decodeFromMemory(bytes, kind.flags, options);
    ASSERT_EQ(asStored.status, TargaStatus::ok);
    EXPECT_EQ(asStored.pixels,
              pick(kind.decodedPixels, kind.decodedBytes, fileOrder));
  });
}

// Pixels of `bytes` bytes as fourChannels widens these kinds: colour gets
// alpha 255, luminance L becomes L, L, L, 255.
Bytes widened(const Bytes& pixels, int bytes) {
  Bytes out;
  for (std::size_t at = 0; at < pixels.size(); at += bytes) {
    const std::uint8_t* p = &pixels[at];
    if (bytes == 1)
      out.insert(out.end(), {p[0], p[0], p[0], 255});
    else
      out.insert(out.end(),
                 {p[0], p[1], p[2], std::uint8_t(bytes == 4 ? p[3] : 255)});
  }
  return out;
}

TEST(DecodeOptions, TopRowFirstPutsTheTopRowFirstAndWinsOverHonourOrigin) {
  forEveryOrigin([&](const PixelKind& kind, const Origin& origin, bool wide,
                     const Bytes& bytes) {
    const Bytes expected = pick(kind.decodedPixels, kind.decodedBytes,
                                wide ? origin.topFirst3x2 : origin.topFirst2x3);
    // Raw pixels of fewer than 4 bytes are widened as they are read, the
    // others once decoded: both ways, and both from a file.
    for (const bool honourOrigin : {false, true}) {
      for (const bool fourChannels : {false, true}) {
        SCOPED_TRACE(std::string(honourOrigin ? "with" : "without") +
                     " honourOrigin" + (fourChannels ? ", fourChannels" : ""));
        TargaDecodeOptions options = kind.options;
        options.topRowFirst = true;
        options.honourOrigin = honourOrigin;
        options.fourChannels = fourChannels;
        const DecodeResult memory =
            decodeFromMemory(bytes, kind.flags, options);
        ASSERT_EQ(memory.status, TargaStatus::ok)
            << targaStatusMessage(memory.status);
        EXPECT_EQ(memory.pixels, fourChannels
                                     ? widened(expected, kind.decodedBytes)
                                     : expected);
        EXPECT_EQ(memory.record.imageDescriptor, origin.bits | 0x08);
        const std::string path = writeFixture("top_row_first.tga", bytes);
        EXPECT_EQ(decodeFromFile(path, kind.flags, options).pixels,
                  memory.pixels);
      }
    }
  });
}

// ---------------------------------------------------------------------------
// expandColourMaps

// Three map entries of one size, as the file holds them and as a decode
// gives them back.
struct EntryKind {
  std::uint8_t bits;
  Bytes fileEntries;
  std::uint32_t format;
  int decodedBytes;
  Bytes decodedEntries;
};

// 5-5-5 entries (the top bit set in the second): red 31, blue 1; red 16,
// green 31; green 1, blue 16. Widened, 1 becomes 8, 16 becomes 132 and 31
// becomes 255.
const Bytes fiveFiveFive = {0x01, 0x7C, 0xE0, 0xC3, 0x30, 0x00};
const Bytes fiveFiveFiveDecoded = {255, 0, 8, 132, 255, 0, 0, 8, 132};

EntryKind entryKind(std::uint8_t bits) {
  switch (bits) {
    case 24:
      return {24,
              {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90},
              GL_RGB,
              3,
              {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70}};
    case 32:
      return {32,
              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
              GL_RGBA,
              4,
              {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}};
    default:
      return {bits, fiveFiveFive, GL_RGB, 3, fiveFiveFiveDecoded};
  }
}

// The entries each pixel of a 3 x 2 image uses: a run of two, then each
// entry once or more.
const std::vector<int> entryOfPixel = {2, 2, 0, 1, 0, 1};

// A 3 x 2 colour-mapped image whose pixel k holds index
// first + entryOfPixel[k], or indices[k] when `indices` is given.
Bytes mappedImage(std::uint8_t imageType, std::uint8_t indexDepth,
                  std::uint16_t first, const EntryKind& entries,
                  std::vector<unsigned> indices = {}) {
  if (indices.empty())
    for (const int entry : entryOfPixel) indices.push_back(first + entry);
  Bytes pixels;
  for (const unsigned index : indices) {
    pixels.push_back(static_cast<std::uint8_t>(index & 0xFF));
    if (indexDepth == 16)
      pixels.push_back(static_cast<std::uint8_t>(index >> 8));
  }
  TgaFile file = tgaImage(imageType, 3, 2, indexDepth,
                          pixelData(imageType, pixels, indexDepth / 8, 3));
  file.colorMapType = 1;
  file.colorMapFirstEntry = first;
  file.colorMapLength = 3;
  file.colorMapEntrySize = entries.bits;
  file.colorMap = entries.fileEntries;
  return tgaBytes(file);
}

struct MappedCase {
  const char* name;
  std::uint8_t imageType;
  std::uint8_t indexDepth;
  std::uint8_t entryBits;
  std::uint16_t first;
};

TEST(DecodeOptions, ExpandColourMapsLooksEveryIndexUpFromTheFirstEntry) {
  const MappedCase cases[] = {
      {"raw, 8-bit indices, 24-bit entries", 1, 8, 24, 0},
      {"run-length, 8-bit indices, 32-bit entries from 5", 9, 8, 32, 5},
      {"raw, 16-bit indices, 16-bit entries from 300", 1, 16, 16, 300},
      {"run-length, 16-bit indices, 15-bit entries", 9, 16, 15, 0},
      {"raw, 8-bit indices up to 255, 15-bit entries", 1, 8, 15, 253},
      {"run-length, 16-bit indices up to 65535, 24-bit entries", 9, 16, 24,
       65533},
      {"raw, 16-bit indices, 32-bit entries from 32768", 1, 16, 32, 32768},
  };
  for (const MappedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EntryKind entries = entryKind(c.entryBits);
    const DecodeResult result = decodeFromMemory(
        mappedImage(c.imageType, c.indexDepth, c.first, entries), 0,
        colourMaps);
    ASSERT_EQ(result.status, TargaStatus::ok)
        << targaStatusMessage(result.status);
    EXPECT_EQ(result.record.format, entries.format);
    EXPECT_EQ(result.record.bytesPerPixel, entries.decodedBytes);
    EXPECT_EQ(result.record.imageSize, 6 * entries.decodedBytes);
    EXPECT_EQ(result.pixels,
              pick(entries.decodedEntries, entries.decodedBytes, entryOfPixel));
    // The header fields stay as the file has them.
    EXPECT_EQ(result.record.pixelDepth, c.indexDepth);
    EXPECT_EQ(static_cast<std::uint16_t>(result.record.colorMapFirstEntry),
              c.first);
    EXPECT_EQ(result.record.colorMapEntrySize, c.entryBits);
  }
}

TEST(DecodeOptions, ExpandColourMapsRefusesAnIndexOutsideTheMap) {
  // Maps of three 24-bit entries; the valid indices are first to first + 2.
  const struct {
    const char* name;
    std::uint8_t imageType;
    std::uint8_t indexDepth;
    std::uint16_t first;
    std::vector<unsigned> indices;
  } cases[] = {
      {"an index just below the first entry", 1, 8, 5, {5, 6, 7, 4, 5, 6}},
      {"an index at first + length", 1, 8, 5, {5, 6, 7, 8, 5, 6}},
      {"an index past the map in the first pixel", 1, 8, 0, {3, 0, 1, 2, 0, 1}},
      {"an index past the map in the last pixel", 9, 8, 0, {0, 1, 2, 0, 1, 9}},
      {"a run of an index past the map", 9, 8, 0, {200, 200, 200, 0, 0, 0}},
      // The low byte alone would be in the map.
      {"a 16-bit index whose high byte puts it past the map",
       1,
       16,
       0,
       {0, 1, 2, 0x0101, 0, 1}},
      {"a 16-bit index below a first entry above 255",
       9,
       16,
       300,
       {300, 301, 302, 299, 300, 301}},
      {"a 16-bit index below a first entry of 32768",
       1,
       16,
       32768,
       {32768, 32769, 32770, 32767, 32768, 32769}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(
        decodeFromMemory(mappedImage(c.imageType, c.indexDepth, c.first,
                                     entryKind(24), c.indices),
                         0, colourMaps),
        TargaStatus::colourIndexOutOfRange, "Colour map index out of range");
  }
}

TEST(DecodeOptions, ExpandColourMapsRefusesMapsOfOtherShapes) {
  const auto mapped = [](std::uint8_t imageType, std::uint8_t indexDepth,
                         std::uint8_t mapType, std::uint16_t length,
                         std::uint8_t entryBits) {
    TgaFile file = tgaImage(imageType, 2, 1, indexDepth,
                            Bytes(2 * ((indexDepth + 7) / 8), 0));
    if (isRunLength(imageType))
      file.pixelData = {0x81, 0, 0, 0, 0};  // a run of index 0
    file.colorMapType = mapType;
    file.colorMapLength = length;
    file.colorMapEntrySize = entryBits;
    if (mapType == 1)
      file.colorMap = Bytes(length * ((entryBits + 7) / 8), 0x40);
    return tgaBytes(file);
  };
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"entries of 0 bits", mapped(1, 8, 1, 4, 0)},
      {"entries of 8 bits", mapped(1, 8, 1, 4, 8)},
      {"entries of 17 bits", mapped(1, 8, 1, 4, 17)},
      {"entries of 33 bits", mapped(1, 8, 1, 4, 33)},
      {"entries of 17 bits, run-length", mapped(9, 8, 1, 4, 17)},
      {"no colour map (map type 0)", mapped(1, 8, 0, 4, 24)},
      {"no colour map (map type 2)", mapped(9, 8, 2, 4, 24)},
      {"a map of no entries", mapped(1, 8, 1, 0, 24)},
      {"4-bit indices", mapped(1, 4, 1, 4, 24)},
      {"24-bit indices", mapped(1, 24, 1, 4, 24)},
      {"24-bit indices, run-length", mapped(9, 24, 1, 4, 32)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(decodeFromMemory(c.bytes, 0, colourMaps),
                  TargaStatus::unsupportedColourMap, "Unsupported colour map");
  }
}

// ---------------------------------------------------------------------------
// expandSixteenBit

TEST(DecodeOptions, ExpandSixteenBitWidensEachChannelAndIgnoresTheTopBit) {
  // Row 0: red 31 blue 1; red 16 green 31 (top bit set); green 1 blue 16,
  // twice (a run). Row 1: red 1 green 16 blue 31 (top bit set); the top bit
  // alone; every bit; every bit but the top one.
  const Bytes pixels = {0x01, 0x7C, 0xE0, 0xC3, 0x30, 0x00, 0x30, 0x00,
                        0x1F, 0x86, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};
  const Bytes expected = {255, 0, 8,   132, 255, 0,   0,   8,
                          132, 0, 8,   132, 8,   132, 255, 0,
                          0,   0, 255, 255, 255, 255, 255, 255};
  for (const std::uint8_t imageType : {2, 10}) {
    for (const std::uint8_t depth : {15, 16}) {
      SCOPED_TRACE("type " + std::to_string(imageType) + ", depth " +
                   std::to_string(depth));
      const DecodeResult result = decodeFromMemory(
          tgaBytes(tgaImage(imageType, 4, 2, depth,
                            pixelData(imageType, pixels, 2, 4))),
          0, sixteenBit);
      ASSERT_EQ(result.status, TargaStatus::ok)
          << targaStatusMessage(result.status);
      EXPECT_EQ(result.record.format, static_cast<std::uint32_t>(GL_RGB));
      EXPECT_EQ(result.record.bytesPerPixel, 3);
      EXPECT_EQ(result.record.imageSize, 24);
      EXPECT_EQ(result.record.pixelDepth, depth);
      EXPECT_EQ(result.pixels, expected);
    }
  }
}

// ---------------------------------------------------------------------------
// What each option leaves alone

TEST(DecodeOptions, RefusalsStayWithoutTheOptionThatLiftsThem) {
  const Bytes mapped8 = mappedImage(1, 8, 0, entryKind(24));
  const Bytes mapped16 = mappedImage(9, 16, 0, entryKind(32));
  const auto trueColour = [](std::uint8_t imageType, std::uint8_t depth) {
    return tgaBytes(tgaImage(imageType, 2, 1, depth, Bytes(8, 0x11)));
  };
  const TargaDecodeOptions allButMaps = optionsOf(true, false, true);
  const TargaDecodeOptions allButSixteen = optionsOf(true, true, false);
  const TargaDecodeOptions all = optionsOf(true, true, true);
  const struct {
    const char* name;
    Bytes bytes;
    TargaDecodeOptions options;
    TargaStatus status;
    const char* message;
  } cases[] = {
      {"colour-mapped, no options", mapped8, noOptions,
       TargaStatus::colourMapsUnsupported, "8-bit colour no longer supported"},
      {"colour-mapped, run-length, 16-bit indices, every other option",
       mapped16, allButMaps, TargaStatus::colourMapsUnsupported,
       "8-bit colour no longer supported"},
      {"16-bit raw, no options", trueColour(2, 16), noOptions,
       TargaStatus::unsupportedRgbFormat, "Unsupported RGB format"},
      {"15-bit raw, every other option", trueColour(2, 15), allButSixteen,
       TargaStatus::unsupportedRgbFormat, "Unsupported RGB format"},
      {"16-bit run-length, no options", trueColour(10, 16), noOptions,
       TargaStatus::unsupportedCompressedRgbFormat,
       "Unsupported compressed RGB format"},
      // The expansion is for 15 and 16 bits only.
      {"8-bit true colour, every option", trueColour(2, 8), all,
       TargaStatus::unsupportedRgbFormat, "Unsupported RGB format"},
      {"17-bit true colour, every option", trueColour(2, 17), all,
       TargaStatus::unsupportedRgbFormat, "Unsupported RGB format"},
      {"12-bit run-length true colour, every option", trueColour(10, 12), all,
       TargaStatus::unsupportedCompressedRgbFormat,
       "Unsupported compressed RGB format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused(decodeFromMemory(c.bytes, 0, c.options), c.status, c.message);
  }
}

TEST(DecodeOptions, ExpansionsLeaveImagesTheyDoNotApplyTo) {
  // A colour map before true-colour pixels is passed over, expanded or not.
  TgaFile mapBeforeTrueColour = tgaImage(2, 2, 1, 24, {1, 2, 3, 4, 5, 6});
  mapBeforeTrueColour.colorMapType = 1;
  mapBeforeTrueColour.colorMapLength = 2;
  mapBeforeTrueColour.colorMapEntrySize = 16;
  mapBeforeTrueColour.colorMap = {0xFF, 0x7F, 0xFF, 0x7F};
  const struct {
    const char* name;
    Bytes bytes;
    LoadFlags flags;
    std::uint32_t format;
    Bytes pixels;
  } cases[] = {
      {"16-bit greyscale",
       tgaBytes(tgaImage(3, 2, 1, 16, {1, 2, 3, 4})),
       LOAD_GREY_AS_LUMINANCE,
       GL_LUMINANCE_ALPHA,
       {1, 2, 3, 4}},
      {"run-length 16-bit greyscale",
       tgaBytes(tgaImage(11, 2, 1, 16, {0x81, 0xFF, 0x7F})),
       LOAD_GREY_AS_ALPHA,
       GL_LUMINANCE_ALPHA,
       {0xFF, 0x7F, 0xFF, 0x7F}},
      {"a colour map before 24-bit true colour",
       tgaBytes(mapBeforeTrueColour),
       0,
       GL_RGB,
       {3, 2, 1, 6, 5, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeResult result =
        decodeFromMemory(c.bytes, c.flags, optionsOf(true, true, true));
    ASSERT_EQ(result.status, TargaStatus::ok)
        << targaStatusMessage(result.status);
    EXPECT_EQ(result.record.format, c.format);
    EXPECT_EQ(result.pixels, c.pixels);
    EXPECT_EQ(differenceBetween(result,
                                decodeFromMemory(c.bytes, c.flags, noOptions)),
              "");
  }
}

}  // namespace
