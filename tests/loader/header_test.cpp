// The header reader: the 18 bytes into the record's fields, the derived
// sizes, the stream left at the pixel data, a header cut short; and the
// release of a pixel buffer.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "fixture_files.h"
#include "temporary_stream.h"
#include "tgaload/tgaload.h"

namespace {

TEST(Header, ReadsEveryFieldLittleEndianAndLeavesFormatAndPixels) {
  // The low byte of 128 is 0x80, which a reader that took bytes as signed would turn into a
  // negative width.
  TgaFile tga = tgaImage(2, 128, 64, 24, Bytes(16, 0));
  tga.id = {'a', 'b', 'c'};
  tga.colorMapType = 7;  // not 1: no colour map follows
  tga.colorMapFirstEntry = 0x1234;
  tga.colorMapLength = 0x0102;
  tga.colorMapEntrySize = 24;
  // Origins are signed 16-bit values, so this must be read as -2.
  tga.xOrigin = 0xFFFE;
  tga.yOrigin = 0x0304;
  tga.imageDescriptor = 0x28;
  const Bytes bytes = tgaBytes(tga);
  ASSERT_EQ(bytes[12], 0x80);  // width and height as the file spells them
  ASSERT_EQ(bytes[14], 0x40);

  std::uint8_t buffer = 0;
  TargaImage image{};
  // Marks in the two fields the header does not supply; the reader must leave both as they are.
  image.format = 0xBEEF;
  image.pixels = &buffer;
  std::FILE* file = streamOf(bytes);
  EXPECT_TRUE(readTargaHeader(file, image));
  EXPECT_EQ(image.idLength, 3);
  EXPECT_EQ(image.colorMapType, 7);
  EXPECT_EQ(image.imageType, 2);
  EXPECT_EQ(image.colorMapFirstEntry, 0x1234);
  EXPECT_EQ(image.colorMapLength, 0x0102);
  EXPECT_EQ(image.colorMapEntrySize, 24);
  EXPECT_EQ(image.xOrigin, -2);
  EXPECT_EQ(image.yOrigin, 0x0304);
  EXPECT_EQ(image.width, 128);
  EXPECT_EQ(image.height, 64);
  EXPECT_EQ(image.pixelDepth, 24);
  EXPECT_EQ(image.imageDescriptor, 0x28);
  EXPECT_EQ(image.bytesPerPixel, 3);
  EXPECT_EQ(image.imageSize, 128 * 64 * 3);
  EXPECT_EQ(image.format, 0xBEEFu);
  EXPECT_EQ(image.pixels, &buffer);
  // Only the 3 ID bytes are passed over. The map length of 0x0102 entries counts for nothing, as
  // the map type is not 1.
  EXPECT_EQ(std::ftell(file), 18 + 3);
  std::fclose(file);
}

struct SizeCase {
  const char* name;
  std::uint16_t width;
  std::uint16_t height;
  std::uint8_t depth;
  std::int32_t bytesPerPixel;
  std::int32_t imageSize;
};

TEST(Header, DerivesBytesPerPixelAndImageSize) {
  // Pixel bytes are the depth divided by 8 and rounded down, so 15 gives 1 and 4 gives 0. A size
  // of -1 marks sides that are negative or a product beyond 32 bits: 32767 x 32767 fits, but four
  // times that does not. The sign needs its own check, since -2 x -2 x 3 is a plausible 12 and
  // -32768 x 32767 x 4 wraps to 131072.
  const SizeCase cases[] = {
      {"grey 8", 5, 3, 8, 1, 15},
      {"depth 15", 5, 3, 15, 1, 15},
      {"depth 16", 5, 3, 16, 2, 30},
      {"depth 32", 5, 3, 32, 4, 60},
      {"depth 4 takes no bytes", 5, 3, 4, 0, 0},
      {"negative width is -1", 0xFFFF, 2, 24, 3, -1},
      {"two negative sides are -1, not a positive product", 0xFFFE, 0xFFFE, 24,
       3, -1},
      {"negative times largest side is -1, not a wrapped product", 0x8000,
       32767, 32, 4, -1},
      {"largest sides at one byte", 32767, 32767, 8, 1, 32767 * 32767},
      {"beyond 32 bits is -1", 32767, 32767, 32, 4, -1},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TargaImage image{};
    std::FILE* file =
        streamOf(tgaBytes(tgaImage(2, c.width, c.height, c.depth, {})));
    EXPECT_TRUE(readTargaHeader(file, image));
    EXPECT_EQ(image.bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(image.imageSize, c.imageSize);
    std::fclose(file);
  }
}

struct SkipCase {
  const char* name;
  std::uint8_t idLength;
  std::uint8_t colorMapType;
  std::uint16_t colorMapLength;
  std::uint8_t colorMapEntrySize;
  long pixelDataOffset;
};

TEST(Header, LeavesTheStreamAtThePixelData) {
  // Map entries round up to whole bytes, unlike the pixel depth: 15 bits take 2, so 256 entries
  // take 512. An ID and a map add up, as in 18 + 5 + 2 x 3 = 29.
  const SkipCase cases[] = {
      {"no ID, no map", 0, 0, 0, 0, 18},
      {"5-byte ID", 5, 0, 0, 0, 23},
      {"256 entries of 24 bits", 0, 1, 256, 24, 18 + 768},
      {"256 entries of 15 bits take 2 bytes", 0, 1, 256, 15, 18 + 512},
      {"256 entries of 16 bits", 0, 1, 256, 16, 18 + 512},
      {"256 entries of 32 bits", 0, 1, 256, 32, 18 + 1024},
      {"ID, then a map", 5, 1, 2, 24, 18 + 5 + 6},
      {"map type 0 with a length skips no map", 0, 0, 256, 24, 18},
      {"map type 2 with a length skips no map", 3, 2, 256, 24, 21},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler stands in for the map, which is not set separately. At 2048 bytes it outlasts the
    // largest map here, 1024, so the reader does not meet the end of the file.
    TgaFile tga = tgaImage(2, 1, 1, 24, Bytes(2048, 0x55));
    tga.id = Bytes(c.idLength, 'i');
    tga.colorMapType = c.colorMapType;
    tga.colorMapLength = c.colorMapLength;
    tga.colorMapEntrySize = c.colorMapEntrySize;
    TargaImage image{};
    std::FILE* file = streamOf(tgaBytes(tga));
    EXPECT_TRUE(readTargaHeader(file, image));
    EXPECT_EQ(std::ftell(file), c.pixelDataOffset);
    std::fclose(file);
  }
}

TEST(Header, PassesOverTheIdAndColourMapOnAStreamThatCannotSeek) {
  TgaFile tga = tgaImage(2, 1, 1, 24, {0x10, 0x20, 0x30});
  tga.id = {'A', 'B', 'C'};
  tga.colorMapType = 1;
  tga.colorMapLength = 2;
  tga.colorMapEntrySize = 24;
  tga.colorMap = Bytes(6, 0xCC);
  // A pipe cannot seek, so the reader has to consume the 3 ID bytes and 6 map bytes. If it relied
  // on a seek that failed, the next byte would be 'A'.
  std::FILE* file = pipeStreamOf(tgaBytes(tga));
  ASSERT_NE(file, nullptr);
  TargaImage image{};
  EXPECT_TRUE(readTargaHeader(file, image));
  EXPECT_EQ(std::fgetc(file), 0x10);  // the first pixel byte, not the ID
  std::fclose(file);
}

TEST(Header, CutShortReportsFalseAndKeepsTheFieldsItDidNotSupply) {
  TgaFile tga = tgaImage(10, 300, 200, 32, {});
  tga.xOrigin = 7;
  tga.yOrigin = 8;
  const Bytes whole = tgaBytes(tga);
  // Cut after the x origin (10 bytes), inside the width (13), and before
  // the descriptor (17).
  for (const std::size_t length : {0u, 10u, 13u, 17u}) {
    SCOPED_TRACE(length);
    TargaImage image{};
    // 99 differs from each value in the file, so a field that still holds it was not filled in.
    image.imageType = 99;
    image.xOrigin = 99;
    image.yOrigin = 99;
    image.width = 99;
    image.height = 99;
    image.pixelDepth = 99;
    image.imageDescriptor = 99;
    image.bytesPerPixel = 99;
    image.imageSize = 99;
    std::FILE* file = streamOf(Bytes(whole.begin(), whole.begin() + length));
    EXPECT_FALSE(readTargaHeader(file, image));
    EXPECT_EQ(image.imageType, length > 2 ? 10 : 99);
    // Each limit is the offset just past the field: the x origin is bytes 8 and 9, so 10 bytes are
    // enough for it.
    EXPECT_EQ(image.xOrigin, length >= 10 ? 7 : 99);
    EXPECT_EQ(image.yOrigin, length >= 12 ? 8 : 99);
    EXPECT_EQ(image.width, length >= 14 ? 300 : 99);  // half a field: none
    EXPECT_EQ(image.height, length >= 16 ? 200 : 99);
    EXPECT_EQ(image.pixelDepth, length >= 17 ? 32 : 99);
    EXPECT_EQ(image.imageDescriptor, 99);
    EXPECT_EQ(image.bytesPerPixel, 99);  // nothing derived from a short read
    EXPECT_EQ(image.imageSize, 99);
    std::fclose(file);
  }
}

TEST(Header, ReleasingPixelsNullsThemAndATwiceReleaseIsHarmless) {
  TargaImage image{};
  // Allocated with malloc so that the buffer is one the release may free.
  image.pixels = static_cast<std::uint8_t*>(std::malloc(64));
  releaseTargaPixels(image);
  EXPECT_EQ(image.pixels, nullptr);
  // Works because the first call left a null pointer; a stale one would be freed twice.
  releaseTargaPixels(image);
  EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
