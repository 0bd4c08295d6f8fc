// The pixel data as a caller receives it from loadTargaImage: raw and
// run-length packets decoded into R,G,B(,A) or greyscale bytes, rows in file
// order, the ID field and colour map passed over.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "load_expectations.h"
#include "temporary_stream.h"
#include "tgaload/tgaload.h"

namespace {

// One file to write, the flags to load it with, and what the loaded record must then report. Its
// size, type and descriptor are checked against `file` itself, so only the format and pixels are
// spelled out here.
struct DecodeCase {
  std::string name;
  TgaFile file;
  LoadFlags flags;
  std::uint32_t format;
  Bytes pixels;  // what the record's buffer must hold, all of it
};

Bytes repeat(const Bytes& pixel, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i)
    out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// 128 distinct pixels of 3 bytes: file order and loaded order.
Bytes distinctBgr() {
  // Pixel i is {i, 0x55, 255 - i}, so a pixel that is skipped, repeated or out of place changes
  // the result. 128 is the most one packet can carry.
  Bytes out;
  for (int i = 0; i < 128; ++i)
    out.insert(out.end(), {static_cast<std::uint8_t>(i), 0x55,
                           static_cast<std::uint8_t>(255 - i)});
  return out;
}

// The same pixels with the first and third bytes exchanged: pixel 1 is {1, 0x55, 254} in the file
// and {254, 0x55, 1} here. The two loops must be changed together.
Bytes distinctRgb() {
  Bytes out;
  for (int i = 0; i < 128; ++i)
    out.insert(out.end(), {static_cast<std::uint8_t>(255 - i), 0x55,
                           static_cast<std::uint8_t>(i)});
  return out;
}

// Puts an ID field and a colour map in front of the pixel data. The fillers 'I' (0x49) and 0xCC
// occur in none of the pixels used with them, so a wrong offset shows up in the loaded bytes.
TgaFile withIdAndMap(TgaFile file, int idLength, std::uint8_t mapType,
                     std::uint16_t entries, std::uint8_t entryBits) {
  file.id = Bytes(idLength, 'I');
  file.colorMapType = mapType;
  file.colorMapLength = entries;
  file.colorMapEntrySize = entryBits;
  // The header fields above are set whatever the type, but map bytes are written for type 1 alone,
  // which lets a case declare 256 entries that are not there. Entry bits round up to whole bytes:
  // 15 bits give (15 + 7) / 8 = 2, so 256 entries take 512 bytes.
  if (mapType == 1)
    file.colorMap = Bytes(entries * ((entryBits + 7) / 8), 0xCC);
  return file;
}

// Builds the table with the expected bytes written out or composed by hand, never taken from the
// loader. A packet's first byte holds the run bit (0x80) and the pixel count less one: 0x83 is a
// run of 4, 0x02 is 3 raw pixels.
std::vector<DecodeCase> decodeCases() {
  const Bytes bgr = {0x10, 0x20, 0x30};
  const Bytes rgb = {0x30, 0x20, 0x10};
  const Bytes twoBgr = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  const Bytes twoRgb = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40};
  const Bytes grey = {0, 1, 2, 0x80, 0xFE, 0xFF};
  // In the case of a run past the image end, 2 x 2 leaves room for 4 pixels: 0x82 stores 3, 0x83
  // claims 4 more but only one fits, and the final 0x7F must not be taken as another packet.
  std::vector<DecodeCase> cases = {
      {"raw 24 bits: B,G,R becomes R,G,B", tgaImage(2, 2, 1, 24, twoBgr), 0,
       GL_RGB, twoRgb},
      {"raw 32 bits: B,G,R,A becomes R,G,B,A",
       tgaImage(2, 1, 1, 32, {0x01, 0x02, 0x03, 0x04}),
       0,
       GL_RGBA,
       {0x03, 0x02, 0x01, 0x04}},
      {"raw grey stored as read", tgaImage(3, 3, 2, 8, grey),
       LOAD_GREY_AS_LUMINANCE, GL_LUMINANCE, grey},
      {"raw grey of 16 bits: grey and alpha, stored as read",
       tgaImage(3, 3, 1, 16, grey), LOAD_GREY_AS_ALPHA, GL_LUMINANCE_ALPHA,
       grey},
      {"rows stay in file order", tgaImage(2, 1, 2, 24, twoBgr), 0, GL_RGB,
       twoRgb},
      {"run 0x83: four copies", tgaImage(10, 4, 1, 24, concat({{0x83}, bgr})),
       0, GL_RGB, repeat(rgb, 4)},
      {"raw 0x02: three pixels",
       tgaImage(10, 3, 1, 24, concat({{0x02}, twoBgr, {1, 2, 3}})), 0, GL_RGB,
       concat({twoRgb, {3, 2, 1}})},
      {"run 0xFF: 128 copies", tgaImage(10, 128, 1, 24, concat({{0xFF}, bgr})),
       0, GL_RGB, repeat(rgb, 128)},
      {"run 0x80 and raw 0x00: one pixel each",
       tgaImage(10, 2, 1, 24, concat({{0x80}, bgr, {0x00}, {1, 2, 3}})), 0,
       GL_RGB, concat({rgb, {3, 2, 1}})},
      {"raw 0x7F: 128 pixels",
       tgaImage(10, 128, 1, 24, concat({{0x7F}, distinctBgr()})), 0, GL_RGB,
       distinctRgb()},
      {"run-length 32 bits keep alpha last",
       tgaImage(10, 3, 1, 32,
                {0x81, 0x01, 0x02, 0x03, 0x04, 0x00, 0x05, 0x06, 0x07, 0x08}),
       0,
       GL_RGBA,
       {3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8}},
      {"a run crosses the row end",
       tgaImage(10, 3, 2, 24, concat({{0x84}, bgr, {0x00}, {1, 2, 3}})), 0,
       GL_RGB, concat({repeat(rgb, 5), {3, 2, 1}})},
      {"a raw packet crosses the row end",
       tgaImage(10, 2, 2, 24, concat({{0x02}, twoBgr, {1, 2, 3}, {0x80}, bgr})),
       0, GL_RGB, concat({twoRgb, {3, 2, 1}, rgb})},
      {"a run past the image end stores what fits and ends the image",
       tgaImage(10, 2, 2, 24, concat({{0x82}, bgr, {0x83, 1, 2, 3}, {0x7F}})),
       0, GL_RGB, concat({repeat(rgb, 3), {3, 2, 1}})},
      {"a raw packet past the image end stores what fits",
       tgaImage(10, 2, 1, 24, concat({{0x03}, twoBgr, {1, 2, 3, 4, 5, 6}})), 0,
       GL_RGB, twoRgb},
      {"run-length grey (type 11) stored as read, luminance",
       tgaImage(11, 5, 1, 8, {0x82, 0x40, 0x01, 0x11, 0x22}),
       LOAD_GREY_AS_LUMINANCE,
       GL_LUMINANCE,
       {0x40, 0x40, 0x40, 0x11, 0x22}},
      {"run-length grey (type 11) as alpha",
       tgaImage(11, 130, 1, 8, {0xFF, 0x07, 0x01, 0x08, 0x09}),
       LOAD_GREY_AS_ALPHA, GL_ALPHA, concat({Bytes(128, 0x07), {0x08, 0x09}})},
      {"ID field of 5 bytes passed over",
       withIdAndMap(tgaImage(2, 2, 1, 24, twoBgr), 5, 0, 0, 0), 0, GL_RGB,
       twoRgb},
      {"ID and 256 colour-map entries of 24 bits passed over",
       withIdAndMap(tgaImage(2, 2, 1, 24, twoBgr), 5, 1, 256, 24), 0, GL_RGB,
       twoRgb},
      {"colour-map entries of 15 bits take 2 bytes",
       withIdAndMap(tgaImage(10, 4, 1, 24, concat({{0x83}, bgr})), 0, 1, 256,
                    15),
       0, GL_RGB, repeat(rgb, 4)},
      {"map type 0 with a length: no map passed over",
       withIdAndMap(tgaImage(2, 2, 1, 24, twoBgr), 0, 0, 256, 24), 0, GL_RGB,
       twoRgb},
  };
  // Built apart from the table because the descriptor is set on the finished file. The record must
  // report 0x20 unchanged while the rows stay as the file has them.
  DecodeCase topLeft{"top-left origin bit kept, rows not moved",
                     tgaImage(2, 1, 2, 24, twoBgr), 0, GL_RGB, twoRgb};
  topLeft.file.imageDescriptor = 0x20;
  cases.push_back(topLeft);
  return cases;
}

// Takes each case through a real file on disk and compares the whole record, so a new row in the
// table needs no new code here.
TEST(Pixels, LoadedBufferHoldsTheDecodedImage) {
  int index = 0;
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.name);
    // The running index names the file, since the case names hold spaces and colons that do not
    // suit a path.
    const std::string path = writeFixture(
        "decode" + std::to_string(index++) + ".tga", tgaBytes(c.file));
    TargaImage image{};
    expectLoadedSilently(loadCapturingStdout(path, image, c.flags));
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.width, c.file.width);
    EXPECT_EQ(image.height, c.file.height);
    EXPECT_EQ(image.imageType, c.file.imageType);
    EXPECT_EQ(image.imageDescriptor, c.file.imageDescriptor);
    EXPECT_EQ(image.imageSize, static_cast<std::int32_t>(c.pixels.size()));
    // An ASSERT, because the next line would read through a null pointer.
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), c.pixels);
    releaseTargaPixels(image);
  }
}

// The decoder itself, on a buffer longer than the record says: whatever the
// packets claim, nothing lands past imageSize, and decoding stops at the
// packet that fills the image.
TEST(Pixels, RunLengthDecodingStoresNothingPastTheImage) {
  // `bytesRead` is the stream position expected afterwards, counting packet headers as well as
  // pixel bytes.
  struct OverrunCase {
    const char* name;
    Bytes packets;
    long bytesRead;
  };
  // The image has room for 12 bytes, 4 pixels of 3. The first case stores 3 pixels from 0x82 and
  // one from 0xFF, taking 4 + 4 = 8 bytes and leaving the 0x00. The second takes its header and 12
  // pixel bytes, 13 in all, and leaves the last three.
  const OverrunCase cases[] = {
      {"run packet claims 128", {0x82, 1, 2, 3, 0xFF, 4, 5, 6, 0x00}, 8},
      {"raw packet claims 128",
       {0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       13},
  };
  for (const OverrunCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Twice the size the record declares, so an overrun lands in memory the test owns and can
    // inspect. 0xAA appears in neither packet list, so any stored byte stands out.
    Bytes buffer(24, 0xAA);
    TargaImage image{};
    image.imageType = 10;
    image.bytesPerPixel = 3;
    image.imageSize = 12;
    // The vector owns this memory, so the record must not be passed to releaseTargaPixels as in
    // the test above.
    image.pixels = buffer.data();
    std::FILE* file = streamOf(c.packets);
    ASSERT_NE(file, nullptr);
    // A packet claiming more than fits still counts as success, as long as the image was filled.
    EXPECT_TRUE(decodeRlePixels(image, file));
    EXPECT_EQ(std::ftell(file), c.bytesRead);
    EXPECT_EQ(Bytes(buffer.begin() + 12, buffer.end()), Bytes(12, 0xAA));
    std::fclose(file);
  }
}

}  // namespace
