// What the decode functions do to the caller's record: a success hands over
// a whole buffer and the format; a refusal leaves no buffer, the format as
// it was and the header fields as the file held them, and prints nothing.
// From a file and from memory alike, with only the grey flags mattering.
// No OpenGL context.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decode_fixtures.h"
#include "decode_results.h"
#include "fixture_files.h"
#include "malformed_files.h"
#include "stdout_capture.h"
#include "tgaload/tgaload.h"

namespace {

// Builds small TGA files in memory, decodes them through decodeFromMemory and decodeFromFile, and
// checks the record each decode leaves. The expected header comes from headerOf, which reads the
// same bytes independently of the decoder, and expectHeaderFields compares the fields that hold
// after success and refusal alike. Format, pixel pointer and derived sizes depend on the outcome,
// so the tests check those themselves. Most decodes go through the two capturing wrappers, which
// pair the start and end of a stdout capture so that printed text becomes part of the result.
constexpr LoadFlags greyFlags = LOAD_GREY_AS_LUMINANCE | LOAD_GREY_AS_ALPHA;

// The header fields a decode must leave in the record: the twelve fields of
// `bytes` (a whole header) and the sizes derived from them.
TargaInfo headerOf(const Bytes& bytes) {
  // Header words are little-endian: bytes 04 03 give 0x0304. The result is an int from 0 to 65535,
  // so each caller chooses signed or unsigned by its cast. The highest byte read here is 15 and
  // the highest overall is 17, so `bytes` must hold at least 18.
  const auto word = [&](int at) { return bytes[at] | bytes[at + 1] << 8; };
  TargaInfo info{};
  info.idLength = bytes[0];
  info.colorMapType = bytes[1];
  info.imageType = bytes[2];
  // The signed cast matters for values from 0x8000 up: 0xFEDC, used for yOrigin below, becomes
  // -292. The map length stays unsigned.
  info.colorMapFirstEntry = static_cast<std::int16_t>(word(3));
  info.colorMapLength = static_cast<std::uint16_t>(word(5));
  info.colorMapEntrySize = bytes[7];
  info.xOrigin = static_cast<std::int16_t>(word(8));
  info.yOrigin = static_cast<std::int16_t>(word(10));
  info.width = static_cast<std::int16_t>(word(12));
  info.height = static_cast<std::int16_t>(word(14));
  info.pixelDepth = bytes[16];
  info.imageDescriptor = bytes[17];
  // Whole bytes only, rounded down: 15 bits give 1 and 4 bits give 0. This is the size of a pixel
  // in the file, which for a colour-mapped file is the size of an index.
  info.bytesPerPixel = info.pixelDepth / 8;
  // Widened to 64 bits before multiplying, since 32767 x 32767 x 4 is 4294705156, which a 32-bit
  // int cannot hold.
  const std::int64_t size =
      std::int64_t{info.width} * info.height * info.bytesPerPixel;
  // -1 marks a size that cannot be used. Each dimension is tested by itself because two negative
  // ones would multiply to a positive size. A zero dimension is valid and gives 0.
  info.imageSize = info.width < 0 || info.height < 0 || size > 0x7FFFFFFF
                       ? -1
                       : static_cast<std::int32_t>(size);
  return info;
}

// Leaves out bytesPerPixel, imageSize and format on purpose: after a success they describe the
// buffer handed out, after a refusal the file's header, so callers compare them separately.
void expectHeaderFields(const TargaInfo& got, const TargaInfo& want) {
  EXPECT_EQ(got.idLength, want.idLength);
  EXPECT_EQ(got.colorMapType, want.colorMapType);
  EXPECT_EQ(got.imageType, want.imageType);
  EXPECT_EQ(got.colorMapFirstEntry, want.colorMapFirstEntry);
  EXPECT_EQ(got.colorMapLength, want.colorMapLength);
  EXPECT_EQ(got.colorMapEntrySize, want.colorMapEntrySize);
  EXPECT_EQ(got.xOrigin, want.xOrigin);
  EXPECT_EQ(got.yOrigin, want.yOrigin);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.pixelDepth, want.pixelDepth);
  EXPECT_EQ(got.imageDescriptor, want.imageDescriptor);
}

// The bytes of one pixel in the buffer a decode hands out for `format`.
int bytesPerPixelOf(std::uint32_t format, const TargaInfo& header) {
  // Colour is sized by the format, not by the header, because expansion changes the pixel size: an
  // 8-bit index into 24-bit entries is 1 byte in the file and 3 in the buffer.
  switch (format) {
    case GL_RGB:
    case GL_BGR:
      return 3;
    case GL_RGBA:
    case GL_BGRA:
      return 4;
    default:
      // Grey formats keep the file's own bytes, so 8-bit grey stays at 1 and 16-bit grey with
      // alpha at 2.
      return header.bytesPerPixel;
  }
}

// Decodes from memory with standard output captured.
struct Printed {
  DecodeResult result;
  // Kept beside the result so that a test can require silence from the same decode whose record it
  // checks.
  std::string output;
};

// The capture ends before returning, so the caller's failed expectations are printed normally and
// are not taken for the decoder's output.
Printed decodeCapturingStdout(const Bytes& bytes, LoadFlags flags,
                              const TargaDecodeOptions& options) {
  beginStdoutCapture();
  DecodeResult result = decodeFromMemory(bytes, flags, options);
  return {result, endStdoutCapture()};
}

// Only the decode is captured. The path is an argument, so a fixture written in the call is on
// disk before the capture starts.
Printed decodeFileCapturingStdout(const std::string& path, LoadFlags flags,
                                  const TargaDecodeOptions& options) {
  beginStdoutCapture();
  DecodeResult result = decodeFromFile(path, flags, options);
  return {result, endStdoutCapture()};
}

// Runs each fixture with the flags and options it names, so every one must succeed, from memory
// and from a file.
TEST(DecodeRecord, ASuccessHandsOverAWholeBufferAndTheFormat) {
  for (const DecodeFixture& f : decodeFixtures(5, 3)) {
    SCOPED_TRACE(f.name);
    const TargaInfo header = headerOf(f.bytes);
    // Both decodes finish while the list is built, before the loop body runs, so the next fixture
    // can reuse the name whole.tga.
    for (const Printed& p :
         {decodeCapturingStdout(f.bytes, f.flags, f.options),
          decodeFileCapturingStdout(writeFixture("whole.tga", f.bytes), f.flags,
                                    f.options)}) {
      ASSERT_EQ(p.result.status, TargaStatus::ok)
          << targaStatusMessage(p.result.status);
      EXPECT_EQ(p.output, "");
      // A buffer of its own, not the one the record held before.
      EXPECT_EQ(p.result.pixelsAfter, PixelsAfter::handedOut);
      // Even when the pixels were expanded, these fields must still describe the file: a 16-bit
      // pixelDepth stays 16 although the buffer holds 3 bytes a pixel.
      expectHeaderFields(p.result.record, header);
      EXPECT_EQ(p.result.record.format, f.format);
      EXPECT_EQ(p.result.record.bytesPerPixel,
                bytesPerPixelOf(f.format, header));
      // 5 and 3 repeat the size passed to decodeFixtures above, so change them together.
      EXPECT_EQ(p.result.record.imageSize,
                5 * 3 * p.result.record.bytesPerPixel);
    }
  }
}

// An image of width 0 is a success, not a refusal, for raw and run-length files, with and without
// a colour map.
TEST(DecodeRecord, AnEmptyImageStillGetsABuffer) {
  for (const std::uint8_t imageType : {1, 2, 9, 10}) {
    SCOPED_TRACE("type " + std::to_string(imageType));
    // Types 1 and 9 leave 1 when divided by 8 and are the colour-mapped ones, given 8-bit indices.
    // Types 2 and 10 leave 2 and get 16-bit pixels.
    TgaFile file = tgaImage(imageType, 0, 4, imageType % 8 == 1 ? 8 : 16, {});
    file.colorMapType = imageType % 8 == 1 ? 1 : 0;
    // The map type doubles as the entry count: one 3-byte entry for the mapped types, and no
    // entries and no map bytes for the others.
    file.colorMapLength = file.colorMapType;
    file.colorMapEntrySize = 24;
    file.colorMap = Bytes(3 * file.colorMapType, 0x33);
    // Sets both origin bits, top and right, so that putting the rows and columns in order is also
    // tried with no pixels to move.
    file.imageDescriptor = 0x30;
    // With default options the mapped files and the 16-bit ones would be refused before the empty
    // image was reached, so the expansions are switched on.
    const DecodeResult result = decodeFromMemory(
        tgaBytes(file), 0, TargaDecodeOptions{true, true, true});
    ASSERT_EQ(result.status, TargaStatus::ok)
        << targaStatusMessage(result.status);
    // The pointer must not be null although the size is 0, because null pixels are what a refusal
    // leaves.
    EXPECT_EQ(result.pixelsAfter, PixelsAfter::handedOut);
    EXPECT_EQ(result.record.imageSize, 0);
    EXPECT_EQ(result.record.format, static_cast<std::uint32_t>(GL_RGB));
  }
}

// Each case fails for one reason and names the status and the message expected. The header must be
// left as read however late the refusal comes, even after the pixels have been gone through.
TEST(DecodeRecord, ARefusalLeavesNoBufferTheFormatAndTheHeaderAsRead) {
  // Each refusal in a header whose every field holds a value of its own.
  const auto withFields = [](TgaFile file) {
    // The values differ between fields and between the two bytes of a word, so a field that is
    // swapped, shifted or skipped shows up in the comparison.
    file.id = {'n', 'a', 'm', 'e'};
    file.xOrigin = 0x1234;
    file.yOrigin = 0xFEDC;
    // Or-ed in, so bits a case has already set survive. 0x28 is the top-origin bit 0x20 plus an
    // alpha depth of 8.
    file.imageDescriptor |= 0x28;
    return tgaBytes(file);
  };
  // A 2 x 1 image of 8-bit indices whose map covers entries 258 and 259. Cases pass a short map or
  // odd entry sizes to reach the refusals that come only once maps are expanded.
  const auto mapped = [](std::uint8_t entryBits, Bytes map, Bytes pixels) {
    TgaFile file = tgaImage(1, 2, 1, 8, std::move(pixels));
    file.colorMapType = 1;
    file.colorMapFirstEntry = 0x0102;
    file.colorMapLength = 2;
    file.colorMapEntrySize = entryBits;
    file.colorMap = std::move(map);
    return file;
  };
  // Turns on colour-map expansion alone; without it a mapped file stops at colourMapsUnsupported
  // and its map is never judged.
  const TargaDecodeOptions maps{false, true, false};
  const struct {
    const char* name;
    Bytes bytes;
    LoadFlags flags;
    TargaDecodeOptions options;
    TargaStatus status;
    // The exact text for the status, so rewording a message in the decoder means changing it here
    // too.
    const char* message;
  } cases[] = {
      {"image type 4",
       withFields(tgaImage(4, 2, 1, 24, Bytes(6, 1))),
       0,
       {},
       TargaStatus::unsupportedImageType,
       "Unsupported image type"},
      {"colour-mapped, not expanded",
       withFields(mapped(24, Bytes(6, 1), {2, 2})),
       0,
       {},
       TargaStatus::colourMapsUnsupported,
       "8-bit colour no longer supported"},
      {"16-bit raw true colour",
       withFields(tgaImage(2, 2, 1, 16, Bytes(4, 1))),
       0,
       {},
       TargaStatus::unsupportedRgbFormat,
       "Unsupported RGB format"},
      {"8-bit run-length true colour",
       withFields(tgaImage(10, 2, 1, 8, {0x81, 1})),
       0,
       {},
       TargaStatus::unsupportedCompressedRgbFormat,
       "Unsupported compressed RGB format"},
      {"greyscale without a grey flag",
       withFields(tgaImage(3, 2, 1, 8, {1, 2})),
       LOAD_NO_MIPMAPS,
       {},
       TargaStatus::greyscaleNeedsFlag,
       "Must be LUMINANCE or ALPHA greyscale"},
      {"4-bit run-length greyscale",
       withFields(tgaImage(11, 2, 1, 4, {0x81, 1})),
       LOAD_GREY_AS_ALPHA,
       {},
       TargaStatus::greyscaleTooShallow,
       "Greyscale depth below 8 bits"},
      {"32-bit greyscale",
       withFields(tgaImage(3, 2, 1, 32, Bytes(8, 1))),
       LOAD_GREY_AS_LUMINANCE,
       {},
       TargaStatus::unsupportedGreyscaleDepth,
       "Unsupported greyscale depth"},
      {"a negative width",
       withFields(tgaImage(2, 0xFFFF, 1, 24, Bytes(3, 1))),
       0,
       {},
       TargaStatus::invalidImageSize,
       "Invalid image size"},
      {"32767 x 32767 x 4 bytes",
       withFields(tgaImage(10, 32767, 32767, 32, {0xFF, 1, 2, 3, 4})),
       0,
       {},
       TargaStatus::invalidImageSize,
       "Invalid image size"},
      {"raw data a byte short",
       withFields(tgaImage(2, 2, 1, 24, Bytes(5, 1))),
       0,
       {},
       TargaStatus::pixelDataEndsEarly,
       "Pixel data ends early"},
      {"an expanded colour map cut short",
       withFields(mapped(32, Bytes(7, 1), {})), 0, maps,
       TargaStatus::pixelDataEndsEarly, "Pixel data ends early"},
      {"colour-map entries of 8 bits", withFields(mapped(8, {1, 2}, {2, 2})), 0,
       maps, TargaStatus::unsupportedColourMap, "Unsupported colour map"},
      // Found only once every index has been read and the buffer made: no
      // 8-bit index reaches a map that starts at entry 258.
      {"an index below the map's first entry",
       withFields(mapped(24, Bytes(6, 1), {0x02, 0x04})), 0, maps,
       TargaStatus::colourIndexOutOfRange, "Colour map index out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Printed& p :
         {decodeCapturingStdout(c.bytes, c.flags, c.options),
          decodeFileCapturingStdout(writeFixture("refused.tga", c.bytes),
                                    c.flags, c.options)}) {
      EXPECT_EQ(p.result.status, c.status)
          << targaStatusMessage(p.result.status);
      // Looks up the expected status, not the one returned, so a wrong status fails once above and
      // the wording is still checked by itself.
      EXPECT_STREQ(targaStatusMessage(c.status), c.message);
      EXPECT_EQ(p.output, "");
      EXPECT_EQ(p.result.pixelsAfter, PixelsAfter::null);
      // formatMarker is the value the record held before the decode; finding it again shows that
      // the format is not written until the decode has succeeded.
      EXPECT_EQ(p.result.record.format, formatMarker);
      const TargaInfo header = headerOf(c.bytes);
      expectHeaderFields(p.result.record, header);
      // Here the sizes are the file's, not a buffer's: the 2 x 1 mapped cases have 1 byte a pixel
      // and imageSize 2, while the negative width and the 32767 x 32767 image have imageSize -1.
      EXPECT_EQ(p.result.record.bytesPerPixel, header.bytesPerPixel);
      EXPECT_EQ(p.result.record.imageSize, header.imageSize);
    }
  }
}

TEST(DecodeRecord, AHeaderCutShortFillsTheFieldsItHolds) {
  TgaFile file = tgaImage(2, 0x0304, 0x0506, 24, {});
  // No two bytes of these words are alike, so reading 0x0708 in the wrong order would give 0x0807
  // and fail.
  file.colorMapFirstEntry = 0x0708;
  file.xOrigin = 0x090A;
  file.yOrigin = 0x0B0C;
  // 13 bytes: every field up to yOrigin, and one byte of the width.
  const Bytes header = cut(tgaBytes(file), 13);
  // Supplies the values expected in fields the cut header never reached.
  const TargaImage marked = markedRecord();
  for (const Printed& p :
       {decodeCapturingStdout(header, 0, {}),
        decodeFileCapturingStdout(writeFixture("cut-header.tga", header), 0,
                                  {})}) {
    EXPECT_EQ(p.result.status, TargaStatus::headerTooShort);
    EXPECT_STREQ(targaStatusMessage(p.result.status),
                 "File too short for a TGA header");
    EXPECT_EQ(p.output, "");
    EXPECT_EQ(p.result.pixelsAfter, PixelsAfter::null);
    const TargaInfo& got = p.result.record;
    EXPECT_EQ(got.imageType, 2);
    EXPECT_EQ(got.colorMapFirstEntry, 0x0708);
    EXPECT_EQ(got.xOrigin, 0x090A);
    EXPECT_EQ(got.yOrigin, 0x0B0C);
    // Byte 12, the low half of the width, is present, but a half-read word must not be stored: the
    // width keeps its earlier value and not 0x0004.
    EXPECT_EQ(got.width, marked.width);
    EXPECT_EQ(got.height, marked.height);
    EXPECT_EQ(got.pixelDepth, marked.pixelDepth);
    EXPECT_EQ(got.imageDescriptor, marked.imageDescriptor);
    // The sizes are derived from width, height and depth, so they too stay as they were when the
    // header is incomplete.
    EXPECT_EQ(got.bytesPerPixel, marked.bytesPerPixel);
    EXPECT_EQ(got.imageSize, marked.imageSize);
    EXPECT_EQ(got.format, formatMarker);
  }
}

TEST(DecodeRecord, AFileThatCannotBeOpenedLeavesTheRecordAlone) {
  // A directory opens, yet holds no file.
  const std::string directory = fixturePath("a-directory.tga");
  // create_directory returns false if the directory already exists, so the fixture folder must not
  // hold one from an earlier run.
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  // A missing file, an empty name and two directories must all end as fileNotFound; a directory
  // that opens but cannot be read must not pass for a file with too short a header.
  for (const std::string& path : {fixturePath("never-written.tga"),
                                  std::string(), directory, std::string("/")}) {
    SCOPED_TRACE("\"" + path + "\"");
    beginStdoutCapture();
    const DecodeResult result = decodeFromFile(path, 0, {});
    EXPECT_EQ(endStdoutCapture(), "");
    EXPECT_EQ(result.status, TargaStatus::fileNotFound);
    EXPECT_STREQ(targaStatusMessage(result.status), "File not found");
    EXPECT_EQ(result.pixelsAfter, PixelsAfter::null);
    // Nothing was read: every field but pixels is as it was.
    DecodeResult untouched{
        TargaStatus::fileNotFound, markedRecord(), PixelsAfter::null, {}};
    // differenceBetween gives an empty string when two results agree, so a failure prints what
    // differs.
    EXPECT_EQ(differenceBetween(result, untouched), "");
  }
}

TEST(DecodeRecord, AUtf8NameOfAnyLettersOpens) {
  // Accented Latin letters (in Windows' Western code page), Greek and
  // Japanese (in none of them), and a letter beyond 16 bits (a surrogate
  // pair in UTF-16). The names are UTF-8, as the decoder takes them.
  const char* const names[] = {
      "caf\u00e9-cr\u00e8me.tga",
      "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.tga",
      "\u65e5\u672c\u8a9e\u306e\u753b\u50cf.tga",
      "\U0001F5BC-picture.tga",
  };
  const Bytes bytes = tgaBytes(tgaImage(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}));
  // The decode from memory involves no file name, which makes it the reference for all the names
  // below.
  const DecodeResult fromMemory = decodeFromMemory(bytes, 0, {});
  ASSERT_EQ(fromMemory.status, TargaStatus::ok);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = writeFixture(name, bytes);
    ASSERT_FALSE(path.empty());
    // The file on disk bears the name itself, not its bytes taken in a
    // code page.
    bool listed = false;
    // If the writer and the decoder garbled a name in the same way, the decode would still
    // succeed, so the directory listing is checked as well. The comparison with a char string
    // relies on C++17, where u8string returns std::string; in C++20 it returns std::u8string.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::u8path(fixturePath(""))))
      listed = listed || entry.path().filename().u8string() == name;
    EXPECT_TRUE(listed);
    EXPECT_EQ(differenceBetween(decodeFromFile(path, 0, {}), fromMemory), "");
  }
}

TEST(DecodeRecord, StatusMessagesOutsideTheRefusals) {
  EXPECT_STREQ(targaStatusMessage(TargaStatus::ok), "");
  // A value outside the enumerators must still give readable text, so callers can print the
  // message without checking the status first.
  EXPECT_STREQ(targaStatusMessage(static_cast<TargaStatus>(200)),
               "Unknown status");
}

// Every fixture and every malformed file, with every combination of options:
// the same status, record and pixels from memory as from a file.
TEST(DecodeRecord, MemoryAndFileGiveTheSameRecord) {
  // The parts fixtures and malformed files have in common. A fixture's own options are dropped,
  // because every combination is tried on every input.
  struct Input {
    std::string name;
    Bytes bytes;
    LoadFlags flags;
  };
  std::vector<Input> inputs;
  for (const DecodeFixture& f : decodeFixtures(7, 5))
    inputs.push_back({f.name, f.bytes, f.flags});
  for (const MalformedFile& m : malformedFiles())
    inputs.push_back({m.fault, m.bytes, m.flags});
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    // Written once for each input and then decoded under every combination, so the file must stay
    // unchanged through the inner loop.
    const std::string path = writeFixture("same.tga", input.bytes);
    for (const TargaDecodeOptions& options : everyOptionCombination()) {
      // One letter for each option that is on, a dash for off: "om--" means honourOrigin and
      // expandColourMaps.
      SCOPED_TRACE(std::string("options ") +
                   (options.honourOrigin ? "o" : "-") +
                   (options.expandColourMaps ? "m" : "-") +
                   (options.expandSixteenBit ? "s" : "-") +
                   (options.fileChannelOrder ? "b" : "-"));
      const DecodeResult fromMemory =
          decodeFromMemory(input.bytes, input.flags, options);
      EXPECT_EQ(differenceBetween(fromMemory,
                                  decodeFromFile(path, input.flags, options)),
                "");
      // The pointer the record held before must be gone whatever the outcome: replaced on success,
      // null on refusal.
      EXPECT_NE(fromMemory.pixelsAfter, PixelsAfter::held);
      // Compares two truths, so it fails both for a success without a buffer and for a refusal
      // that leaves one.
      EXPECT_EQ(fromMemory.pixelsAfter == PixelsAfter::handedOut,
                fromMemory.status == TargaStatus::ok);
    }
  }
}

TEST(DecodeRecord, OnlyTheGreyFlagsMatter) {
  // Every bit except the two grey ones, including bits that no flag uses, so a decoder that tested
  // any other bit would give a different result below.
  constexpr LoadFlags everyOtherBit = ~greyFlags;
  for (const DecodeFixture& f : decodeFixtures(4, 3)) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(
        differenceBetween(
            decodeFromMemory(f.bytes, f.flags, f.options),
            decodeFromMemory(f.bytes, f.flags | everyOtherBit, f.options)),
        "");
  }

  // 0x82 is a run-length packet: the top bit marks a run and the low seven bits, 2, mean 3 pixels,
  // so the one byte 0x42 fills the 3 x 1 image.
  const Bytes grey = tgaBytes(tgaImage(11, 3, 1, 8, {0x82, 0x42}));
  const struct {
    LoadFlags flags;
    TargaStatus status;
    // A refused case expects formatMarker, the format the record started with.
    std::uint32_t format;
  } cases[] = {
      {everyOtherBit, TargaStatus::greyscaleNeedsFlag, formatMarker},
      {everyOtherBit | LOAD_GREY_AS_ALPHA, TargaStatus::ok, GL_ALPHA},
      {everyOtherBit | LOAD_GREY_AS_LUMINANCE, TargaStatus::ok, GL_LUMINANCE},
      // The luminance flag wins.
      {LOAD_GREY_AS_LUMINANCE | LOAD_GREY_AS_ALPHA, TargaStatus::ok,
       GL_LUMINANCE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const DecodeResult result = decodeFromMemory(grey, c.flags, {});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.record.format, c.format);
    if (c.status == TargaStatus::ok) {
      // The same three bytes come out under either grey flag: the flag chooses only the format
      // reported, not the pixel values.
      EXPECT_EQ(result.pixels, Bytes(3, 0x42));
    }
  }
}

}  // namespace
