// inspectTargaFile and inspectTargaMemory: every field of a hand-built
// TGA 2.0 extension area like the one on TrueVision's own samples, footers
// that lie, and files cut after their header. Each lying footer is also
// decoded with alphaAsDeclared from memory and from a file: an area that
// does not count must not change the alpha. No OpenGL context.

#include <gtest/gtest.h>

#include <string>

#include "decode_results.h"
#include "extension_area.h"
#include "fixture_files.h"
#include "inspect_checks.h"
#include "tgaload/tgaload.h"

namespace {

// The test starts from the sample's area and sets the parts of one field apart, such as 2, 30 and
// 5 for the job time, so that parts read in the wrong order are seen. What is expected but not set
// here comes from trueVisionSampleArea().
TEST(Inspect, ReadsEveryFieldOfAnExtensionArea) {
  ExtensionFields area = trueVisionSampleArea();
  area.authorComment[3] = "last line";
  area.jobTime[0] = 2;
  area.jobTime[1] = 30;
  area.jobTime[2] = 5;
  area.softwareLetter = 'b';
  area.keyColour = 0xFF102030;
  area.aspect[1] = 2;
  area.gamma[0] = 22;
  area.gamma[1] = 10;
  area.colourCorrectionOffset = 1000;
  area.postageStampOffset = 2000;
  area.scanLineOffset = 3000;
  const Bytes file = sampleLikeFile(area);
  const TargaFileInfo info = inspectBoth(file, TargaStatus::ok);

  EXPECT_EQ(info.header.imageType, 10);
  EXPECT_EQ(info.header.width, 5);
  EXPECT_EQ(info.header.height, 3);
  EXPECT_EQ(info.header.pixelDepth, 32);
  EXPECT_EQ(info.header.bytesPerPixel, 4);
  // 5 x 3 pixels of 4 bytes are 60: the size of the decoded pixels, not of the run-length data in
  // the file.
  EXPECT_EQ(info.header.imageSize, 60);
  EXPECT_EQ(info.header.format, 0u);
  EXPECT_EQ(info.header.idLength, 10);
  EXPECT_EQ(std::string(info.imageId, info.imageId + 10), "Truevision");
  EXPECT_EQ(info.imageId[10], 0);
  EXPECT_TRUE(info.hasFooter);
  // The area's 495 bytes lie right before the 26 of the footer, which end the file, so its offset
  // is counted back from the end.
  EXPECT_EQ(info.extensionOffset, file.size() - 26 - 495);
  EXPECT_EQ(info.developerDirectoryOffset, 0u);
  EXPECT_TRUE(info.hasExtension);
  EXPECT_EQ(info.alphaKind, TargaAlphaKind::undefinedRetain);
  EXPECT_STREQ(info.authorName, "Ricky True");
  EXPECT_STREQ(info.authorComment[0],
               "Sample 32 bit run length compressed image");
  EXPECT_STREQ(info.authorComment[1], "");
  EXPECT_STREQ(info.authorComment[3], "last line");
  EXPECT_EQ(info.stamp.month, 4);
  EXPECT_EQ(info.stamp.day, 27);
  EXPECT_EQ(info.stamp.year, 1990);
  EXPECT_EQ(info.stamp.hour, 15);
  EXPECT_EQ(info.stamp.minute, 7);
  EXPECT_EQ(info.stamp.second, 34);
  EXPECT_STREQ(info.jobName, "TGA Utilities");
  EXPECT_EQ(info.jobTime.hours, 2);
  EXPECT_EQ(info.jobTime.minutes, 30);
  EXPECT_EQ(info.jobTime.seconds, 5);
  EXPECT_STREQ(info.softwareId, "TGAEdit");
  EXPECT_EQ(info.softwareVersion, 100);
  EXPECT_EQ(info.softwareLetter, 'b');
  EXPECT_EQ(info.keyColour, 0xFF102030u);
  EXPECT_EQ(info.pixelAspectNumerator, 1);
  EXPECT_EQ(info.pixelAspectDenominator, 2);
  EXPECT_EQ(info.gammaNumerator, 22);
  EXPECT_EQ(info.gammaDenominator, 10);
  EXPECT_EQ(info.colourCorrectionOffset, 1000u);
  EXPECT_EQ(info.postageStampOffset, 2000u);
  EXPECT_EQ(info.scanLineOffset, 3000u);

  // Its header is the one a decode reports.
  const DecodeResult decoded = decodeFromMemory(file, 0, {});
  ASSERT_EQ(decoded.status, TargaStatus::ok);
  EXPECT_EQ(decoded.record.width, info.header.width);
  EXPECT_EQ(decoded.record.imageDescriptor, info.header.imageDescriptor);
  // Loaded as stored, it is fully transparent; as declared, opaque.
  EXPECT_EQ(alphaOf(decoded), Bytes(15, 0));
  expectDecodedAlpha(file, Bytes(15, 255));
}

TEST(Inspect, TextFieldsAlwaysEndInAZeroByte) {
  ExtensionFields area;
  // 41 characters, and 81 for a comment line, fill their fields and leave no room for a zero byte.
  // The last character has to give way to it, so 40 and 80 are expected.
  area.authorName = std::string(41, 'a');
  area.authorComment[2] = std::string(81, 'c');
  area.jobName = std::string(41, 'j');
  area.softwareId = std::string(41, 's');
  const TargaFileInfo info = inspectBoth(sampleLikeFile(area), TargaStatus::ok);
  EXPECT_EQ(std::string(info.authorName), std::string(40, 'a'));
  EXPECT_EQ(std::string(info.authorComment[2]), std::string(80, 'c'));
  // The line after the overfull one stays empty: none of that text runs on into it.
  EXPECT_STREQ(info.authorComment[3], "");
  EXPECT_EQ(std::string(info.jobName), std::string(40, 'j'));
  EXPECT_EQ(std::string(info.softwareId), std::string(40, 's'));
}

// Types 0 to 4 have a kind each; 5, the first beyond them, and 255, the largest a byte holds,
// stand for the rest and give unknown.
TEST(Inspect, TheAlphaKindIsTheAttributesType) {
  const struct {
    std::uint8_t attributesType;
    TargaAlphaKind kind;
  } cases[] = {
      {0, TargaAlphaKind::none},
      {1, TargaAlphaKind::undefinedIgnore},
      {2, TargaAlphaKind::undefinedRetain},
      {3, TargaAlphaKind::straight},
      {4, TargaAlphaKind::premultiplied},
      {5, TargaAlphaKind::unknown},
      {255, TargaAlphaKind::unknown},
  };
  for (const auto& c : cases) {
    // The plus makes an int of the byte, so that the trace shows a number and not a character.
    SCOPED_TRACE(+c.attributesType);
    ExtensionFields area;
    area.attributesType = c.attributesType;
    const TargaFileInfo info =
        inspectBoth(sampleLikeFile(area), TargaStatus::ok);
    // An area of unknown type still counts, which sets this unknown apart from the one a file
    // without an area gives.
    EXPECT_TRUE(info.hasExtension);
    EXPECT_EQ(info.alphaKind, c.kind);
  }
}

// ---------------------------------------------------------------------------
// Footers that lie

// ---------------------------------------------------------------------------
// Footers that lie

TEST(Inspect, AFooterThatLiesMeansNoExtensionArea) {
  for (const LyingFooter& c : lyingFooters()) {
    SCOPED_TRACE(c.name);
    const TargaFileInfo info = inspectBoth(c.bytes, TargaStatus::ok);
    EXPECT_EQ(info.hasFooter, c.hasFooter);
    EXPECT_FALSE(info.hasExtension);
    EXPECT_EQ(info.alphaKind, TargaAlphaKind::unknown);
    EXPECT_STREQ(info.authorName, "");
    // 0x40 is the alpha as stored. The file that does not decode is still inspected above, as
    // inspection needs no pixels.
    if (c.decodes) expectDecodedAlpha(c.bytes, {0x40, 0x40});
  }
}

TEST(Inspect, AnAreaAnywhereInsideTheFileCounts) {
  for (const Bytes& bytes : {areaBeforeThePixels(), areaUpToTheFooter()}) {
    const TargaFileInfo info = inspectBoth(bytes, TargaStatus::ok);
    EXPECT_TRUE(info.hasExtension);
    EXPECT_EQ(info.alphaKind, TargaAlphaKind::none);
    // Type 0 declares that there is no alpha, so the stored 0x40 of both pixels becomes 255.
    expectDecodedAlpha(bytes, Bytes(2, 255));
  }
}

// ---------------------------------------------------------------------------
// What inspection needs

TEST(Inspect, NeedsNothingButTheHeader) {
  // A header that claims 16384 x 16384 pixels, and nothing after it.
  const Bytes header = cut(tgaBytes(tgaImage(10, 16384, 16384, 24, {})), 18);
  TargaFileInfo info = inspectBoth(header, TargaStatus::ok);
  EXPECT_EQ(info.header.width, 16384);
  // 805 306 368 bytes, which an int still holds; the size comes from the header alone, with no
  // pixel data to back it.
  EXPECT_EQ(info.header.imageSize, 16384 * 16384 * 3);
  EXPECT_FALSE(info.hasFooter);

  // An image ID cut short: what there is of it.
  TgaFile withId = tgaImage(2, 1, 1, 24, {1, 2, 3});
  // Six bytes of ID are claimed, but the cut at 21 leaves 18 of header and 3 of ID.
  withId.id = {'a', 'b', 'c', 'd', 'e', 'f'};
  info = inspectBoth(cut(tgaBytes(withId), 21), TargaStatus::ok);
  EXPECT_EQ(info.header.idLength, 6);
  // The length passed to std::string keeps the zero bytes, at which a plain literal would end: the
  // missing bytes must read as 0 while idLength stays 6.
  EXPECT_EQ(std::string(info.imageId, info.imageId + 6),
            std::string("abc\0\0\0", 6));

  const TargaFileInfo none{};
  for (std::size_t length : {0, 1, 17}) {
    SCOPED_TRACE(length);
    info = inspectBoth(cut(header, length), TargaStatus::headerTooShort);
    // Both texts get the same status, so that only the record can make them differ: after a
    // failure it must equal an empty one, even where 17 header bytes were there to read.
    EXPECT_EQ(describe(TargaStatus::headerTooShort, info),
              describe(TargaStatus::headerTooShort, none));
  }
  info = dirtyInfo();
  // A length of 100 does not make up for a null pointer: the answer is that of data too short for
  // a header.
  EXPECT_EQ(inspectTargaMemory(nullptr, 100, info),
            TargaStatus::headerTooShort);
  // Filled again, because the call before may have cleared the record and would hide a field this
  // one forgets.
  info = dirtyInfo();
  EXPECT_EQ(inspectTargaFile(fixturePath("missing.tga").c_str(), info),
            TargaStatus::fileNotFound);
  EXPECT_EQ(describe(TargaStatus::fileNotFound, info),
            describe(TargaStatus::fileNotFound, none));
}

}  // namespace
