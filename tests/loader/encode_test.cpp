// The writer from memory: every format, raw and run-length, both origins,
// with and without the extension area, at shapes that reach every packet
// boundary, decoded back by the loader's own decoder; the packets it
// chooses; the header, extension area and footer it writes; and what it
// refuses. No OpenGL context exists in this process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tgaload/tgaload.h"
#include "written_images.h"

namespace {

// Turns small generated records into TGA bytes in memory, then judges those bytes in two ways: by
// decoding them again and comparing pixels, and by reading packets and fields at fixed offsets.
// The tables of shapes, packing, alpha and refusal cases drive the tests, so a new case is usually
// a new row. What the tests share is constant, and each builds its own pixels, record and options.
// The packing and header tests leave run-length output and the origin at their defaults, so
// changing those defaults changes the bytes they expect.
constexpr std::size_t headerBytes = 18;
constexpr std::size_t extensionBytes = 495;
constexpr std::size_t footerBytes = 26;
constexpr std::uint8_t topLeftBit = 0x20;

// Low byte first, as TGA stores its numbers: 495 is 0x01EF and lies in the file as EF 01. There is
// no range check, so callers first assert that the file is long enough.
std::uint32_t word16(const Bytes& bytes, std::size_t at) {
  return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

// The low half comes first. word16 returns an unsigned value, so shifting the high half by 16
// cannot overflow a signed int.
std::uint32_t word32(const Bytes& bytes, std::size_t at) {
  return word16(bytes, at) | word16(bytes, at + 2) << 16;
}

// Walks the run-length packets of `file` row by row from `at`, failing the
// test where a packet runs past the end of its row; returns where the pixel
// data ends.
std::size_t endOfPackets(const Bytes& file, std::size_t at, int width,
                         int height, int bytesPerPixel) {
  // Each row starts with a full `width` to fill, which is how a packet that runs on into the next
  // row is noticed. A row of 300 equal pixels passes as 0xFF, 0xFF, 0xAB: 128 + 128 + 44.
  for (int row = 0; row < height; ++row) {
    int left = width;
    while (left > 0) {
      if (at >= file.size()) {
        ADD_FAILURE() << "the file ends inside row " << row;
        // The failure is already recorded; returning the file's length just ends the walk without
        // reading past the bytes.
        return file.size();
      }
      const std::uint8_t header = file[at++];
      const int count = (header & 0x7F) + 1;
      if (count > left) {
        ADD_FAILURE() << "a packet of " << count << " pixels crosses the end "
                      << "of row " << row << " with " << left << " left";
        return file.size();
      }
      // A run packet carries one pixel value however many it stands for, a raw packet one for each
      // pixel. With 3 bytes a pixel, 0x81 skips 3 bytes and 0x01 skips 6.
      at +=
          static_cast<std::size_t>((header & 0x80) ? 1 : count) * bytesPerPixel;
      left -= count;
    }
  }
  // A last packet cut short would put this past the end of the file; the caller's comparison with
  // the file's length catches that.
  return at;
}

// 1 x 1, one column, one long row, odd sides, and rows of 300 and 129
// pixels holding runs past 128 that end mid-row and cross row ends.
constexpr Shape shapes[] = {{1, 1},   {1, 7},   {300, 1}, {13, 7},
                            {300, 5}, {129, 3}, {2, 2}};

TEST(Encode, EveryFormatAndLayoutDecodesBackToTheSameRecord) {
  for (const WrittenFormat& format : roundTripFormats()) {
    for (const Shape shape : shapes) {
      Bytes pixels =
          runPixels(shape.width, shape.height, format.bytesPerPixel, 7);
      const TargaImage image =
          recordOf(format, shape.width, shape.height, pixels);
      for (const TargaWriteOptions& options : everyLayout()) {
        SCOPED_TRACE(std::string(format.name) + " " +
                     std::to_string(shape.width) + "x" +
                     std::to_string(shape.height) + ", " + describe(options));
        const Bytes file = encodeToBytes(image, options);
        ASSERT_GE(file.size(), headerBytes);

        // Bit 3 of the image type is all that separates raw 2 and 3 from run-length 10 and 11.
        EXPECT_EQ(file[2] & 8, options.runLength ? 8 : 0);
        EXPECT_EQ(file[17] & topLeftBit,
                  options.topLeftOrigin ? topLeftBit : 0);
        // Pixel data is taken to start right after the header, which holds only while these
        // layouts set no image ID. Raw data has one possible length; run-length data has to be
        // walked to find its end.
        const std::size_t end =
            options.runLength ? endOfPackets(file, headerBytes, shape.width,
                                             shape.height, format.bytesPerPixel)
                              : headerBytes + pixels.size();
        // The footer goes with the extension area: both are there, 521 bytes together, or the file
        // ends with its pixel data.
        EXPECT_EQ(
            file.size(),
            end + (options.extensionArea ? extensionBytes + footerBytes : 0));

        // The same file is decoded both ways, so a wrong origin bit cannot hide behind rows
        // written in the matching wrong order.
        for (const bool honourOrigin : {true, false}) {
          TargaDecodeOptions decodeOptions;
          decodeOptions.honourOrigin = honourOrigin;
          decodeOptions.fileChannelOrder = format.fileChannelOrder;
          TargaImage decoded{};
          ASSERT_EQ(decodeTargaMemory(file.data(), file.size(), decoded,
                                      format.greyFlags, decodeOptions),
                    TargaStatus::ok);
          EXPECT_EQ(decoded.format, format.format);
          EXPECT_EQ(decoded.width, shape.width);
          EXPECT_EQ(decoded.height, shape.height);
          EXPECT_EQ(decoded.bytesPerPixel, format.bytesPerPixel);
          // This has to stop the test on a mismatch, since the comparison below reads imageSize
          // bytes from the decoded buffer.
          ASSERT_EQ(decoded.imageSize, image.imageSize);
          // In file order the rows are reversed when they start at the top.
          const Bytes expected =
              honourOrigin || !options.topLeftOrigin
                  ? pixels
                  : rowsReversed(pixels, shape.width, shape.height,
                                 format.bytesPerPixel);
          EXPECT_EQ(Bytes(decoded.pixels, decoded.pixels + decoded.imageSize),
                    expected)
              << (honourOrigin ? "with honourOrigin" : "in file order");
          releaseTargaPixels(decoded);
        }
      }
    }
  }
}

// One row and the pixel data it must give: which runs become run packets.
struct PackingCase {
  const char* name;
  WrittenFormat format;
  // In the record's channel order, while `expected` is in the file's: an RGB pixel 1, 2, 3 is
  // written 3, 2, 1.
  Bytes row;       // the record's pixels
  Bytes expected;  // the pixel data written
};

// Being constexpr, these references are checked by the compiler: a lookup that gave a null pointer
// would not compile.
constexpr const WrittenFormat& grey = *writtenFormatOf(TARGA_FORMAT_LUMINANCE);
constexpr const WrittenFormat& rgb = *writtenFormatOf(TARGA_FORMAT_RGB);

// Parentheses choose the count-and-value constructor; braces would be read as a list of elements.
Bytes repeated(std::size_t count, std::uint8_t value) {
  return Bytes(count, value);
}

// With 1-byte pixels, a pair saves nothing as a run, and splitting a raw packet costs headers: 1,
// 2, 2, 3 takes 5 bytes raw but 6 split. Some rows are ties, such as 2, 2, 3, 4 with 5 bytes
// either way, so the expected bytes also fix which choice is made: a pair becomes a run where no
// raw packet is open and otherwise stays raw.
std::vector<PackingCase> packingCases() {
  return {
      {"a pair of 3-byte pixels is a run packet",
       rgb,
       {1, 2, 3, 1, 2, 3, 4, 5, 6},
       {0x81, 3, 2, 1, 0x00, 6, 5, 4}},
      {"a pair of 1-byte pixels between raw ones stays raw",
       grey,
       {1, 2, 2, 3},
       {0x03, 1, 2, 2, 3}},
      {"a pair of 1-byte pixels at the row's start is a run packet",
       grey,
       {2, 2, 3, 4},
       {0x81, 2, 0x01, 3, 4}},
      {"a pair of 1-byte pixels after raw ones and before a run stays raw",
       grey,
       {1, 2, 2, 3, 3, 3},
       {0x02, 1, 2, 2, 0x82, 3}},
      {"a pair of 1-byte pixels after a run packet is a run packet",
       grey,
       {5, 5, 5, 2, 2, 4},
       {0x82, 5, 0x81, 2, 0x00, 4}},
      {"three 1-byte pixels between raw ones are a run packet",
       grey,
       {1, 2, 2, 2, 3},
       {0x00, 1, 0x82, 2, 0x00, 3}},
      {"129 equal pixels: a run packet of 128, the last one raw",
       grey,
       concat({repeated(129, 9), {4}}),
       {0xFF, 9, 0x01, 9, 4}},
      {"130 equal pixels: two run packets",
       grey,
       repeated(130, 9),
       {0xFF, 9, 0x81, 9}},
      {"129 different pixels: raw packets of 128 and 1", grey,
       [] {
         // The values 0 to 128 all fit in a byte, so no two neighbours are equal and no run can
         // form.
         Bytes row;
         for (int i = 0; i < 129; ++i)
           row.push_back(static_cast<std::uint8_t>(i));
         return row;
       }(),
       [] {
         // 0x7F heads a raw packet of 128, the longest there is; the pixel left over needs its own
         // header, 0x00.
         Bytes data{0x7F};
         for (int i = 0; i < 128; ++i)
           data.push_back(static_cast<std::uint8_t>(i));
         data.push_back(0x00);
         data.push_back(128);
         return data;
       }()},
  };
}

TEST(Encode, RunsBecomeRunPacketsWhereThatIsShorter) {
  for (const PackingCase& c : packingCases()) {
    SCOPED_TRACE(c.name);
    Bytes pixels = c.row;
    const int width = static_cast<int>(pixels.size()) / c.format.bytesPerPixel;
    const TargaImage image = recordOf(c.format, width, 1, pixels);
    TargaWriteOptions options;
    // Without the extension area and footer, everything after the header is pixel data and can be
    // compared to the end of the file.
    options.extensionArea = false;
    const Bytes file = encodeToBytes(image, options);
    ASSERT_GE(file.size(), headerBytes);
    EXPECT_EQ(Bytes(file.begin() + headerBytes, file.end()), c.expected);
  }
}

// The attributes type each format gets under each alpha kind.
struct AlphaCase {
  WrittenFormat format;
  TargaAlphaKind kind;
  std::uint8_t attributesType;
  // Says that the pixel has an alpha byte, not how to use it: RGBA with kind `none` still has 8
  // bits here but attributes type 0.
  std::uint8_t alphaBits;  // in the descriptor
};

constexpr const WrittenFormat& rgba = *writtenFormatOf(TARGA_FORMAT_RGBA);
constexpr const WrittenFormat& alpha = *writtenFormatOf(TARGA_FORMAT_ALPHA);
constexpr const WrittenFormat& bgra = *writtenFormatOf(TARGA_FORMAT_BGRA);
constexpr const WrittenFormat& bgr = *writtenFormatOf(TARGA_FORMAT_BGR);
constexpr const WrittenFormat& greyAlpha =
    *writtenFormatOf(TARGA_FORMAT_LUMINANCE_ALPHA);

// An unknown kind is written as straight alpha, type 3. Formats without an alpha channel beside
// colour or grey get 0 and 0 whatever kind is asked for, and so does the alpha-only format.
constexpr AlphaCase alphaCases[] = {
    {rgba, TargaAlphaKind::straight, 3, 8},
    {rgba, TargaAlphaKind::premultiplied, 4, 8},
    {rgba, TargaAlphaKind::unknown, 3, 8},
    {rgba, TargaAlphaKind::none, 0, 8},
    {rgba, TargaAlphaKind::undefinedIgnore, 1, 8},
    {rgba, TargaAlphaKind::undefinedRetain, 2, 8},
    {bgra, TargaAlphaKind::premultiplied, 4, 8},
    {greyAlpha, TargaAlphaKind::premultiplied, 4, 8},
    {greyAlpha, TargaAlphaKind::straight, 3, 8},
    {rgb, TargaAlphaKind::premultiplied, 0, 0},
    {bgr, TargaAlphaKind::straight, 0, 0},
    {grey, TargaAlphaKind::premultiplied, 0, 0},
    {alpha, TargaAlphaKind::premultiplied, 0, 0},
};

TEST(Encode, HeaderExtensionAreaAndFooterSayWhatTheRecordAndOptionsSay) {
  // Both texts have the greatest length accepted: 255 is the most the one-byte ID length can hold,
  // and 40 characters leave room for the closing zero in a field of 41.
  const std::string imageId(255, 'i');
  const std::string author(40, 'a');
  for (const AlphaCase& c : alphaCases) {
    for (const bool ownSoftware : {false, true}) {
      SCOPED_TRACE(std::string(c.format.name) + ", alpha kind " +
                   std::to_string(static_cast<int>(c.kind)) +
                   (ownSoftware ? ", own software ID" : ""));
      Bytes pixels = runPixels(5, 3, c.format.bytesPerPixel, 3);
      const TargaImage image = recordOf(c.format, 5, 3, pixels);
      TargaWriteOptions options;
      options.alphaKind = c.kind;
      options.imageId = imageId.c_str();
      options.authorName = author.c_str();
      options.softwareId = ownSoftware ? "Baker 2" : nullptr;
      const Bytes file = encodeToBytes(image, options);
      ASSERT_GT(file.size(),
                headerBytes + imageId.size() + extensionBytes + footerBytes);

      EXPECT_EQ(file[0], imageId.size());
      EXPECT_EQ(file[1], 0) << "no colour map";
      EXPECT_EQ(file[2], c.format.bytesPerPixel >= 3 ? 10 : 11);
      EXPECT_EQ(word16(file, 12), 5u);
      EXPECT_EQ(word16(file, 14), 3u);
      EXPECT_EQ(file[16], c.format.bytesPerPixel * 8);
      // The whole descriptor byte is compared, so the origin bits must be clear as well.
      EXPECT_EQ(file[17], c.alphaBits);
      EXPECT_EQ(std::string(file.begin() + headerBytes,
                            file.begin() + headerBytes + imageId.size()),
                imageId);

      // The footer is found from the end of the file, and the extension area through the offset in
      // the footer, the way a reader finds them.
      const std::size_t footer = file.size() - footerBytes;
      const std::size_t area = word32(file, footer);
      // Stops the test on a mismatch, because every later read is placed relative to `area`.
      ASSERT_EQ(area, footer - extensionBytes);
      EXPECT_EQ(word32(file, footer + 4), 0u) << "no developer area";
      // The length 18 is given so that the closing zero byte is compared too; a plain literal
      // would stop before it.
      EXPECT_EQ(std::string(file.begin() + footer + 8, file.end()),
                std::string("TRUEVISION-XFILE.\0", 18));
      EXPECT_EQ(word16(file, area), extensionBytes);
      // Reads up to the first zero byte, so a 40-character name matches only if its terminator is
      // there.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[area + 2])),
                author);
      const std::string software(
          reinterpret_cast<const char*>(&file[area + 426]));
      if (ownSoftware) {
        EXPECT_EQ(software, "Baker 2");
        // The version number belongs to the loader's own software ID, so a caller's ID comes with
        // 0, meaning none.
        EXPECT_EQ(word16(file, area + 467), 0u);
      } else {
        EXPECT_EQ(software, std::string("tgaload ") + TGALOAD_VERSION_STRING);
        // Times 100, as the field is read ("213 is 2.13"): version 1.1.0
        // is stored 110, which reads 1.10.
        const unsigned stored = word16(file, area + 467);
        // The left side has exactly two digits after the point, so this can match only while the
        // minor and patch numbers have one digit each.
        EXPECT_EQ(std::to_string(stored / 100) + "." +
                      std::to_string(stored / 10 % 10) +
                      std::to_string(stored % 10),
                  std::to_string(TGALOAD_VERSION_MAJOR) + "." +
                      std::to_string(TGALOAD_VERSION_MINOR) +
                      std::to_string(TGALOAD_VERSION_PATCH));
      }
      EXPECT_EQ(file[area + 469], ' ');
      EXPECT_EQ(file[area + 494], c.attributesType);
      // No time stamp, job, key colour, aspect, gamma or offsets.
      for (const auto& [from, to] :
           {std::pair<int, int>{367, 426}, std::pair<int, int>{470, 494}}) {
        // The end of each range is not included. The gap from 426 to 469 holds the software ID and
        // version, checked above, and 494 is the attributes type.
        for (int at = from; at < to; ++at)
          EXPECT_EQ(file[area + at], 0) << "extension byte " << at;
      }
    }
  }
}

TEST(Encode, BytesDependOnTheRecordAndOptionsAlone) {
  Bytes pixels = runPixels(300, 5, 4, 11);
  const TargaImage image = recordOf(rgba, 300, 5, pixels);
  // What the writer does not read, set as a decode of some other file
  // would have left it.
  TargaImage other = image;
  // Each value contradicts the record or the options: a depth of 8 for 4-byte pixels, a
  // colour-mapped type, and a descriptor with the top-left bit set. A writer that copied any of
  // them would give different bytes.
  other.idLength = 9;
  other.colorMapType = 1;
  other.imageType = 9;
  other.colorMapLength = 256;
  other.colorMapEntrySize = 24;
  other.xOrigin = 40;
  other.yOrigin = -3;
  other.pixelDepth = 8;
  other.imageDescriptor = 0x38;
  for (const TargaWriteOptions& options : everyLayout()) {
    SCOPED_TRACE(describe(options));
    EXPECT_EQ(encodeToBytes(image, options), encodeToBytes(other, options));
  }
}

// A record the writer must refuse, made from a good one.
struct RefusalCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; the long texts they use
  // are therefore at namespace scope.
  void (*spoil)(TargaImage& image, TargaWriteOptions& options);
};

// The options keep a pointer into these strings, so they must outlive the encode. Each is one byte
// over its limit.
const std::string tooLongId(256, 'x');
const std::string tooLongText(41, 'x');

const RefusalCase refusalCases[] = {
    {"a format the writer does not take",
     [](TargaImage& image, TargaWriteOptions&) { image.format = 0x1903; }},
    {"RGB with 4 bytes a pixel",
     [](TargaImage& image, TargaWriteOptions&) {
       // imageSize still agrees with 4 bytes a pixel, leaving the format as the one thing that is
       // wrong.
       image.format = TARGA_FORMAT_RGB;
     }},
    {"luminance with 2 bytes a pixel",
     [](TargaImage& image, TargaWriteOptions&) {
       image.format = TARGA_FORMAT_LUMINANCE;
       image.bytesPerPixel = 2;
       // Kept in step with the new pixel size, 24 bytes, so that the refusal cannot come from a
       // wrong imageSize.
       image.imageSize = 4 * 3 * 2;
     }},
    {"no width",
     [](TargaImage& image, TargaWriteOptions&) {
       image.width = 0;
       image.imageSize = 0;
     }},
    {"no height",
     [](TargaImage& image, TargaWriteOptions&) {
       image.height = 0;
       image.imageSize = 0;
     }},
    {"a negative width and height",
     [](TargaImage& image, TargaWriteOptions&) {
       // The two signs cancel: -4 x -3 x 4 is 48, the right imageSize, so checking the product
       // alone would let this record through.
       image.width = -4;
       image.height = -3;
     }},
    {"an imageSize one short",
     [](TargaImage& image, TargaWriteOptions&) { --image.imageSize; }},
    {"no pixels",
     [](TargaImage& image, TargaWriteOptions&) { image.pixels = nullptr; }},
    {"an image ID of 256 bytes",
     [](TargaImage&, TargaWriteOptions& options) {
       options.imageId = tooLongId.c_str();
     }},
    {"an author name of 41 bytes",
     [](TargaImage&, TargaWriteOptions& options) {
       options.authorName = tooLongText.c_str();
     }},
    {"a software ID of 41 bytes",
     [](TargaImage&, TargaWriteOptions& options) {
       options.softwareId = tooLongText.c_str();
     }},
    {"an alpha kind outside the enumeration",
     [](TargaImage&, TargaWriteOptions& options) {
       options.alphaKind = static_cast<TargaAlphaKind>(9);
     }},
};

TEST(Encode, RecordsThatDoNotDescribeTheirPixelsAreRefused) {
  for (const RefusalCase& c : refusalCases) {
    for (const bool runLength : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (runLength ? ", run-length" : ""));
      Bytes pixels = runPixels(4, 3, 4, 5);
      TargaImage image = recordOf(rgba, 4, 3, pixels);
      TargaWriteOptions options;
      options.runLength = runLength;
      c.spoil(image, options);
      // Copied after the spoiling, to show that a refused encode leaves the record as it was
      // given.
      const TargaImage before = image;
      EXPECT_EQ(encodeTargaBound(image, options), 0u);
      // Far more room than a 4 x 3 image needs, so the refusal is about the record and not about
      // space.
      Bytes buffer(4096, 0xEE);
      // Not zero beforehand, so the zero expected below must have been stored by the call.
      std::size_t written = 99;
      EXPECT_EQ(encodeTargaMemory(image, buffer.data(), buffer.size(), written,
                                  options),
                TargaStatus::invalidImageRecord);
      EXPECT_EQ(written, 0u);
      EXPECT_EQ(buffer, Bytes(4096, 0xEE)) << "nothing is written";
      EXPECT_EQ(std::memcmp(&before, &image, sizeof image), 0);
    }
  }
}

TEST(Encode, ABufferTooSmallIsRefusedAndTheExactLengthIsEnough) {
  for (const TargaWriteOptions& options : everyLayout()) {
    SCOPED_TRACE(describe(options));
    // Long runs: run-length data takes far less than the bound.
    Bytes pixels = runPixels(300, 5, 3, 2);
    const TargaImage image = recordOf(rgb, 300, 5, pixels);
    const Bytes file = encodeToBytes(image, options);
    // An empty result would make `file.size() - 1` below wrap round to a huge capacity.
    ASSERT_FALSE(file.empty());
    if (options.runLength) {
      // The bound is asked for before any packing is done, so it allows for pixels that do not
      // compress.
      EXPECT_LT(file.size(), encodeTargaBound(image, options) / 2);
    }

    Bytes buffer(file.size(), 0xEE);
    std::size_t written = 0;
    EXPECT_EQ(encodeTargaMemory(image, buffer.data(), buffer.size(), written,
                                options),
              TargaStatus::ok);
    EXPECT_EQ(written, file.size());
    EXPECT_EQ(buffer, file);

    // One byte short of the whole, one byte short of the header, and no room at all.
    for (const std::size_t capacity :
         {file.size() - 1, std::size_t{17}, std::size_t{0}}) {
      SCOPED_TRACE("capacity " + std::to_string(capacity));
      // The buffer is longer than the capacity passed, so a write beyond the capacity lands in
      // marked bytes where it can be seen.
      Bytes small(file.size(), 0xEE);
      written = 99;
      EXPECT_EQ(
          encodeTargaMemory(image, small.data(), capacity, written, options),
          TargaStatus::bufferTooSmall);
      EXPECT_EQ(written, 0u);
      EXPECT_TRUE(std::all_of(small.begin() + static_cast<long>(capacity),
                              small.end(),
                              [](std::uint8_t b) { return b == 0xEE; }))
          << "written past the capacity";
      // Raw length is known from the record, so a short buffer can be refused at once. Run-length
      // output may have begun before the room runs out, so there the bytes below the capacity are
      // not checked.
      if (!options.runLength) {
        EXPECT_EQ(small, Bytes(file.size(), 0xEE))
            << "raw data is refused before anything is written";
      }
    }
    written = 99;
    // A null buffer with no capacity is answered with the same status, not treated as a bad
    // record.
    EXPECT_EQ(encodeTargaMemory(image, nullptr, 0, written, options),
              TargaStatus::bufferTooSmall);
    EXPECT_EQ(written, 0u);
  }
}

}  // namespace
