// The public run-length readers called directly, as a program decoding its
// own streams would: decodeRlePacket one packet at a time, at every pixel
// size, across the end of the image, on a stream that ends inside a packet
// and at positions outside the image; storeRlePixel, inside the image and
// out; every reader on a record that is not of whole pixels; and
// decodeRlePixels on a pipe, which it must leave right after the last
// packet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "temporary_stream.h"
#include "tga_writer.h"
#include "tgaload/tgaload.h"

namespace {

// The record's pixels sit between two guards, so a store outside the image
// on either side shows.
constexpr std::size_t guardBytes = 64;
constexpr std::uint8_t guardByte = 0xEE;
constexpr std::uint8_t untouched = 0xAA;

struct GuardedPixels {
  Bytes memory;  // guard, imageSize bytes, guard
};

GuardedPixels guardedPixels(std::int32_t imageSize) {
  GuardedPixels out;
  out.memory = Bytes(guardBytes, guardByte);
  out.memory.insert(out.memory.end(), static_cast<std::size_t>(imageSize),
                    untouched);
  out.memory.insert(out.memory.end(), guardBytes, guardByte);
  return out;
}

TargaImage imageOver(GuardedPixels& pixels, std::int32_t bytesPerPixel,
                     std::int32_t imageSize) {
  TargaImage image{};
  image.imageType = 10;
  image.bytesPerPixel = bytesPerPixel;
  image.imageSize = imageSize;
  image.pixels = pixels.memory.data() + guardBytes;
  return image;
}

// What the guarded memory must hold: the untouched image with `stored`
// written from `at` on.
Bytes expectedMemory(std::int32_t imageSize, std::int32_t at,
                     const Bytes& stored) {
  Bytes memory = guardedPixels(imageSize).memory;
  std::copy(stored.begin(), stored.end(), memory.begin() + guardBytes + at);
  return memory;
}

struct PacketCase {
  const char* name;
  std::int32_t bytesPerPixel;
  std::int32_t imageSize;
  std::int32_t position;  // where the packet is stored
  Bytes stream;           // the packet, and what follows it
  bool decoded;
  Bytes stored;        // what lands at `position`
  long consumed;       // bytes taken from the stream
  std::int32_t after;  // the position afterwards
};

TEST(RlePacket, DecodesOnePacketAndTakesOnlyItsBytes) {
  // 0x99 follows each packet: it must stay in the stream.
  const PacketCase cases[] = {
      {"run of three 24-bit pixels, exchanged",
       3,
       12,
       0,
       {0x82, 1, 2, 3, 0x99},
       true,
       {3, 2, 1, 3, 2, 1, 3, 2, 1},
       4,
       9},
      {"raw packet of two 24-bit pixels, exchanged",
       3,
       12,
       3,
       {0x01, 1, 2, 3, 4, 5, 6, 0x99},
       true,
       {3, 2, 1, 6, 5, 4},
       7,
       9},
      {"run of two 32-bit pixels, alpha kept last",
       4,
       12,
       4,
       {0x81, 1, 2, 3, 4, 0x99},
       true,
       {3, 2, 1, 4, 3, 2, 1, 4},
       5,
       12},
      {"raw packet of two 32-bit pixels",
       4,
       8,
       0,
       {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0x99},
       true,
       {3, 2, 1, 4, 7, 6, 5, 8},
       9,
       8},
      {"run of 8-bit pixels as read",
       1,
       4,
       1,
       {0x82, 0x42, 0x99},
       true,
       {0x42, 0x42, 0x42},
       2,
       4},
      {"raw packet of 16-bit pixels as read, no exchange",
       2,
       6,
       0,
       {0x01, 1, 2, 3, 4, 0x99},
       true,
       {1, 2, 3, 4},
       5,
       4},
      {"run crossing the end of the image stores what fits",
       3,
       12,
       6,
       {0x83, 1, 2, 3, 0x99},
       true,
       {3, 2, 1, 3, 2, 1},
       4,
       12},
      {"raw packet crossing the end stops reading there",
       3,
       12,
       6,
       {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x99},
       true,
       {3, 2, 1, 6, 5, 4},
       7,
       12},
      {"128-pixel run, the longest",
       1,
       200,
       0,
       {0xFF, 7, 0x99},
       true,
       Bytes(128, 7),
       2,
       128},
      {"stream ends inside a run's pixel",
       3,
       12,
       0,
       {0x81, 1, 2},
       false,
       {},
       3,
       0},
      {"stream ends inside a raw packet",
       3,
       12,
       0,
       {0x02, 1, 2, 3, 4, 5},
       false,
       {},
       6,
       0},
      {"stream ends before the packet", 3, 12, 0, {}, false, {}, 0, 0},
      {"position at the end of the image: nothing read",
       3,
       12,
       12,
       {0x80, 1, 2, 3, 0x99},
       false,
       {},
       0,
       12},
      {"position past the end: nothing read",
       3,
       12,
       15,
       {0x7F, 1, 2, 3, 4, 5, 6},
       false,
       {},
       0,
       15},
      {"position far past the end: nothing read",
       3,
       12,
       0x7FFFFFF0,
       {0x7F, 1, 2, 3, 4, 5, 6},
       false,
       {},
       0,
       0x7FFFFFF0},
      {"negative position: nothing read",
       3,
       12,
       -3,
       {0x80, 1, 2, 3, 0x99},
       false,
       {},
       0,
       -3},
      {"pixel size 0: nothing read",
       0,
       12,
       0,
       {0x80, 1, 0x99},
       false,
       {},
       0,
       0},
      {"pixel size 33: nothing read",
       33,
       66,
       0,
       {0x80, 1, 0x99},
       false,
       {},
       0,
       0},
      // Where no whole pixel fits, a packet that stored nothing yet reported
      // success would have its caller loop for ever.
      {"position between pixels: nothing read",
       3,
       12,
       10,
       {0x80, 1, 2, 3, 0x99},
       false,
       {},
       0,
       10},
      {"image size not a whole number of pixels: nothing read",
       3,
       4,
       0,
       {0x80, 1, 2, 3, 0x99},
       false,
       {},
       0,
       0},
  };
  for (const PacketCase& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPixels pixels = guardedPixels(c.imageSize);
    TargaImage image = imageOver(pixels, c.bytesPerPixel, c.imageSize);
    std::FILE* stream = streamOf(c.stream);
    ASSERT_NE(stream, nullptr);
    std::int32_t position = c.position;
    EXPECT_EQ(decodeRlePacket(position, image, stream), c.decoded);
    EXPECT_EQ(position, c.after);
    EXPECT_EQ(std::ftell(stream), c.consumed);
    const std::int32_t at =
        c.position >= 0 && c.position < c.imageSize ? c.position : 0;
    EXPECT_EQ(pixels.memory, expectedMemory(c.imageSize, at, c.stored));
    std::fclose(stream);
  }
}

TEST(RlePacket, ALongRawPacketPastTheEndReadsNothing) {
  // A raw packet claiming 128 pixels of 32 bytes, and more data behind it:
  // at a position past the image the room left is negative, and must not
  // turn into a read of everything the stream holds.
  Bytes stream = {0x7F};
  stream.insert(stream.end(), 128 * 32 + 4096, 0x55);
  GuardedPixels pixels = guardedPixels(64);
  TargaImage image = imageOver(pixels, 32, 64);
  std::FILE* file = streamOf(stream);
  ASSERT_NE(file, nullptr);
  std::int32_t position = 96;
  EXPECT_FALSE(decodeRlePacket(position, image, file));
  EXPECT_EQ(position, 96);
  EXPECT_EQ(std::ftell(file), 0);
  EXPECT_EQ(pixels.memory, guardedPixels(64).memory);
  std::fclose(file);
}

TEST(RlePacket, StoresOnePixelInOpenGlOrderAndAdvances) {
  const struct {
    std::int32_t size;
    Bytes stored;
  } cases[] = {
      {1, {1}},          {2, {1, 2}},          {3, {3, 2, 1}},
      {4, {3, 2, 1, 4}}, {5, {1, 2, 3, 4, 5}},
  };
  const std::uint8_t pixel[] = {1, 2, 3, 4, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    GuardedPixels pixels = guardedPixels(16);
    TargaImage image = imageOver(pixels, c.size, 16);
    std::int32_t position = 5;
    storeRlePixel(image, pixel, position);
    EXPECT_EQ(position, 5 + c.size);
    EXPECT_EQ(pixels.memory, expectedMemory(16, 5, c.stored));
  }
}

TEST(RlePacket, StoresNothingThatWouldNotLandInsideTheImage) {
  const struct {
    const char* name;
    std::int32_t size;
    std::int32_t imageSize;
    std::int32_t position;
  } cases[] = {
      {"the last byte past the end", 3, 16, 14},
      {"a 4-byte pixel at 13 of 16", 4, 16, 13},
      {"a negative position", 3, 16, -1},
      {"a negative image size", 3, -3, 0},
      {"pixel size 0", 0, 16, 5},
      {"pixel size -1", -1, 16, 5},
      {"pixel size 33", 33, 64, 0},
  };
  const std::uint8_t pixel[40] = {1, 2, 3, 4, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPixels pixels = guardedPixels(std::max(c.imageSize, 0));
    TargaImage image = imageOver(pixels, c.size, c.imageSize);
    std::int32_t position = c.position;
    storeRlePixel(image, pixel, position);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(pixels.memory, guardedPixels(std::max(c.imageSize, 0)).memory);
  }
  TargaImage noPixels{};
  noPixels.bytesPerPixel = 3;
  noPixels.imageSize = 12;
  std::int32_t position = 0;
  storeRlePixel(noPixels, pixel, position);
  EXPECT_EQ(position, 0);
}

TEST(RlePacket, EveryReaderRefusesARecordNotOfWholePixels) {
  // Read from a stream of zeros, each a raw packet of one pixel: a reader
  // that took such a record would divide by zero, or, once no whole pixel
  // fits in what is left, read the stream to its end (an endless one, such
  // as /dev/zero, for ever). Nothing may be read.
  const struct {
    const char* name;
    std::int32_t bytesPerPixel;
    std::int32_t imageSize;
  } cases[] = {
      {"pixel size 0", 0, 12},
      {"pixel size 0, an empty image", 0, 0},
      {"pixel size -3", -3, 12},
      {"pixel size 33", 33, 66},
      {"a negative image size", 3, -3},
      {"4 bytes of 3-byte pixels", 3, 4},
      {"6 bytes of 4-byte pixels", 4, 6},
  };
  for (const auto& c : cases) {
    for (const std::uint8_t imageType : {2, 10}) {
      SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(imageType));
      std::FILE* zeros = streamOf(Bytes(64 * 1024, 0));
      ASSERT_NE(zeros, nullptr);
      GuardedPixels pixels = guardedPixels(std::max(c.imageSize, 0));
      TargaImage image = imageOver(pixels, c.bytesPerPixel, c.imageSize);
      image.imageType = imageType;
      EXPECT_FALSE(readTargaPixels(image, zeros));
      EXPECT_EQ(image.pixels, nullptr);

      image.pixels = pixels.memory.data() + guardBytes;
      EXPECT_FALSE(decodeRlePixels(image, zeros));
      std::int32_t position = 0;
      EXPECT_FALSE(decodeRlePacket(position, image, zeros));
      EXPECT_EQ(position, 0);
      EXPECT_EQ(pixels.memory, guardedPixels(std::max(c.imageSize, 0)).memory);
      EXPECT_EQ(std::ftell(zeros), 0);
      std::fclose(zeros);
    }
  }
}

// The rest of a stream, read to its end.
Bytes rest(std::FILE* file) {
  Bytes out;
  for (int c; (c = std::fgetc(file)) != EOF;)
    out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

TEST(RlePacket, DecodingAPipeLeavesItRightAfterTheLastPacket) {
  // On a stream that cannot seek, what was read cannot be given back: the
  // bytes after the image must still be there for the caller.
  const Bytes trailer = {'a', 'f', 't', 'e', 'r'};
  Bytes greys;
  for (int i = 0; i < 128 * 400; ++i)
    greys.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
  const struct {
    const char* name;
    std::int32_t bytesPerPixel;
    Bytes packets;  // the image's, followed by the trailer in the stream
    Bytes pixels;
    Bytes leftOver;  // of the packets, what the decode must not take
  } cases[] = {
      {"run, raw and run packets",
       3,
       {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x82, 10, 11, 12},
       concat({{3, 2, 1, 3, 2, 1, 3, 2, 1},
               {6, 5, 4, 9, 8, 7},
               {12, 11, 10, 12, 11, 10, 12, 11, 10}}),
       {}},
      {"a last run claiming more than fits",
       4,
       {0x81, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8},
       {3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8, 7, 6, 5, 8},
       {}},
      {"a last raw packet claiming more than fits",
       1,
       {0x81, 9, 0x05, 1, 2, 3, 4, 5, 6},
       {9, 9, 1, 2},
       {3, 4, 5, 6}},
      {"more packets than one 32 KiB read",
       1,
       encodeRle(greys, 1, static_cast<int>(greys.size())),
       greys,
       {}},
  };
  for (const auto& c : cases) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (pipe ? ", pipe" : ", file"));
      const Bytes stream = concat({c.packets, trailer});
      std::FILE* file = nullptr;
      if (pipe) {
        file = pipeStreamOf(stream);
      } else {
        file = streamOf(stream);
      }
      ASSERT_NE(file, nullptr);
      TargaImage image{};
      image.imageType = c.bytesPerPixel == 1 ? 11 : 10;
      image.bytesPerPixel = c.bytesPerPixel;
      image.imageSize = static_cast<std::int32_t>(c.pixels.size());
      image.pixels = allocateZeroed(image);
      EXPECT_TRUE(decodeRlePixels(image, file));
      EXPECT_TRUE(Bytes(image.pixels, image.pixels + image.imageSize) ==
                  c.pixels);
      EXPECT_EQ(rest(file), concat({c.leftOver, trailer}));
      releaseTargaPixels(image);
      std::fclose(file);
    }
  }
}

}  // namespace
