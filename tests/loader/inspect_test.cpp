// inspectTargaFile and inspectTargaMemory: every field of a hand-built
// TGA 2.0 extension area like the one on TrueVision's own samples, footers
// that lie, files cut after their header, pipes, and the footer Pillow
// writes. Each lying footer is also decoded with alphaAsDeclared from
// memory, a file and a pipe: an area that does not count must not change
// the alpha. No OpenGL context.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "decode_results.h"
#include "extension_area.h"
#include "fixture_files.h"
#include "pillow_oracle.h"
#include "pipe_decode.h"
#include "stream_feeder.h"
#include "tgaload/tgaload.h"
#include "tool_files.h"

namespace {

// Every field of `info`, in words, so that two inspections compare as text
// and a difference shows where it is.
std::string describe(TargaStatus status, const TargaFileInfo& info) {
  std::ostringstream out;
  const TargaInfo& h = info.header;
  out << "status " << targaStatusMessage(status) << "; header " << +h.idLength
      << ' ' << +h.colorMapType << ' ' << +h.imageType << ' '
      << h.colorMapFirstEntry << ' ' << h.colorMapLength << ' '
      << +h.colorMapEntrySize << ' ' << h.xOrigin << ' ' << h.yOrigin << ' '
      << h.width << ' ' << h.height << ' ' << +h.pixelDepth << ' '
      << +h.imageDescriptor << ' ' << h.bytesPerPixel << ' ' << h.imageSize
      << ' ' << h.format << "; id";
  for (const std::uint8_t byte : info.imageId) out << ' ' << +byte;
  out << "; footer " << info.hasFooter << ' ' << info.extensionOffset << ' '
      << info.developerDirectoryOffset << "; extension " << info.hasExtension
      << " alpha " << static_cast<int>(info.alphaKind) << " author '"
      << info.authorName << "'";
  for (const char* line : info.authorComment) out << " '" << line << "'";
  const TargaTimestamp& t = info.stamp;
  out << " stamp " << t.month << ' ' << t.day << ' ' << t.year << ' ' << t.hour
      << ' ' << t.minute << ' ' << t.second << " job '" << info.jobName << "' "
      << info.jobTime.hours << ' ' << info.jobTime.minutes << ' '
      << info.jobTime.seconds << " software '" << info.softwareId << "' "
      << info.softwareVersion << " '" << info.softwareLetter << "' key "
      << info.keyColour << " aspect " << info.pixelAspectNumerator << '/'
      << info.pixelAspectDenominator << " gamma " << info.gammaNumerator << '/'
      << info.gammaDenominator << " offsets " << info.colourCorrectionOffset
      << ' ' << info.postageStampOffset << ' ' << info.scanLineOffset;
  return out.str();
}

// A record full of bytes no inspection leaves, so that one that forgets a
// field is seen.
TargaFileInfo dirtyInfo() {
  TargaFileInfo info;
  std::memset(&info, 0x5A, sizeof info);
  return info;
}

// From a heap copy of exactly the file's size, so that a read past it is a
// sanitizer finding.
std::string inspectMemory(const Bytes& bytes) {
  const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  TargaFileInfo info = dirtyInfo();
  const TargaStatus status =
      inspectTargaMemory(exact.get(), bytes.size(), info);
  return describe(status, info);
}

std::string inspectFile(const std::string& path) {
  TargaFileInfo info = dirtyInfo();
  const TargaStatus status = inspectTargaFile(path.c_str(), info);
  return describe(status, info);
}

// Inspected from memory and from a file, which must agree; the memory one.
TargaFileInfo inspectBoth(const Bytes& bytes, TargaStatus expected) {
  TargaFileInfo info = dirtyInfo();
  EXPECT_EQ(inspectTargaMemory(bytes.data(), bytes.size(), info), expected);
  EXPECT_EQ(inspectMemory(bytes), describe(expected, info));
  EXPECT_EQ(inspectFile(writeFixture("inspected.tga", bytes)),
            describe(expected, info));
  return info;
}

TargaDecodeOptions alphaAsDeclared() {
  TargaDecodeOptions options;
  options.alphaAsDeclared = true;
  return options;
}

// The alpha bytes of a decoded 4-byte image.
Bytes alphaOf(const DecodeResult& result) {
  Bytes alpha;
  for (std::size_t at = 3; at < result.pixels.size(); at += 4)
    alpha.push_back(result.pixels[at]);
  return alpha;
}

// Decoded with alphaAsDeclared from memory, a file and a pipe: all three
// alike, with the alpha bytes `alpha`.
void expectDecodedAlpha(const Bytes& bytes, const Bytes& alpha) {
  const DecodeResult fromMemory = decodeFromMemory(bytes, 0, alphaAsDeclared());
  ASSERT_EQ(fromMemory.status, TargaStatus::ok)
      << targaStatusMessage(fromMemory.status);
  EXPECT_EQ(alphaOf(fromMemory), alpha);
  EXPECT_EQ(differenceBetween(decodeFromFile(writeFixture("decoded.tga", bytes),
                                             0, alphaAsDeclared()),
                              fromMemory),
            "");
  EXPECT_EQ(differenceBetween(
                decodeFromPipe(bytes, bytes.size(), 0, alphaAsDeclared()),
                fromMemory),
            "");
}

// ---------------------------------------------------------------------------
// A TGA 2.0 file as TrueVision's 32-bit sample is: run-length 32-bit pixels
// whose alpha bytes are all 0, an image ID, and an extension area that
// calls the alpha undefined (AttributesType 2).

Bytes sampleLikeFile(const ExtensionFields& area) {
  Bytes pixels;
  for (int i = 0; i < 15; ++i) {
    const auto v = static_cast<std::uint8_t>(i < 6 ? 40 : 17 * i);
    pixels.insert(pixels.end(), {v, static_cast<std::uint8_t>(255 - v), 9, 0});
  }
  TgaFile file = tgaImage(10, 5, 3, 32, encodeRle(pixels, 4, 5));
  file.id = {'T', 'r', 'u', 'e', 'v', 'i', 's', 'i', 'o', 'n'};
  return withExtension(tgaBytes(file), area);
}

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
  EXPECT_EQ(info.header.imageSize, 60);
  EXPECT_EQ(info.header.format, 0u);
  EXPECT_EQ(info.header.idLength, 10);
  EXPECT_EQ(std::string(info.imageId, info.imageId + 10), "Truevision");
  EXPECT_EQ(info.imageId[10], 0);
  EXPECT_TRUE(info.hasFooter);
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
  area.authorName = std::string(41, 'a');
  area.authorComment[2] = std::string(81, 'c');
  area.jobName = std::string(41, 'j');
  area.softwareId = std::string(41, 's');
  const TargaFileInfo info = inspectBoth(sampleLikeFile(area), TargaStatus::ok);
  EXPECT_EQ(std::string(info.authorName), std::string(40, 'a'));
  EXPECT_EQ(std::string(info.authorComment[2]), std::string(80, 'c'));
  EXPECT_STREQ(info.authorComment[3], "");
  EXPECT_EQ(std::string(info.jobName), std::string(40, 'j'));
  EXPECT_EQ(std::string(info.softwareId), std::string(40, 's'));
}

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
    SCOPED_TRACE(+c.attributesType);
    ExtensionFields area;
    area.attributesType = c.attributesType;
    const TargaFileInfo info =
        inspectBoth(sampleLikeFile(area), TargaStatus::ok);
    EXPECT_TRUE(info.hasExtension);
    EXPECT_EQ(info.alphaKind, c.kind);
  }
}

// ---------------------------------------------------------------------------
// Footers that lie

TEST(Inspect, AFooterThatLiesMeansNoExtensionArea) {
  // 2 x 1 pixels of 32 bits, alpha 0x40: an area of AttributesType 0 that
  // counted would make it 255.
  const Bytes image =
      tgaBytes(tgaImage(2, 2, 1, 32, {1, 2, 3, 0x40, 4, 5, 6, 0x40}));
  const auto at = static_cast<std::uint32_t>(image.size());
  ExtensionFields noAlpha;
  ExtensionFields wrongSize;
  wrongSize.size = 494;
  ExtensionFields noSize;
  noSize.size = 0;
  const Bytes area = extensionArea(noAlpha);
  Bytes lowerCase = concat({image, area, footer(at)});
  lowerCase[lowerCase.size() - 10] = 'x';  // "TRUEVISION-xFILE."
  Bytes noZero = concat({image, area, footer(at)});
  noZero.back() = '.';
  // yOrigin (bytes 10 and 11) holds 495, so an area at offset 10 would have
  // a sound size field: only its place inside the header rules it out.
  Bytes inHeader = concat({image, Bytes(500, 0), footer(10)});
  inHeader[10] = 0xEF;
  inHeader[11] = 0x01;

  const struct {
    const char* name;
    Bytes bytes;
    bool hasFooter;
  } cases[] = {
      {"no footer", concat({image, area}), false},
      {"a footer with no extension area", concat({image, footer(0)}), true},
      {"a footer with no extension area but a developer directory",
       concat({image, area, footer(0, at)}), true},
      {"an offset past the end", concat({image, area, footer(0xFFFFFF00)}),
       true},
      {"the largest offset", concat({image, area, footer(0xFFFFFFFF)}), true},
      // Its size field sound, its last byte would be the footer's first.
      {"an area that runs one byte into the footer",
       concat({image, Bytes{0}, cut(area, 494), footer(at + 1)}), true},
      {"an area that starts inside the footer",
       concat({image, area, footer(at + 495 + 4)}), true},
      {"an area inside the header", inHeader, true},
      {"a size field of 494",
       concat({image, extensionArea(wrongSize), footer(at)}), true},
      {"a size field of 0", concat({image, extensionArea(noSize), footer(at)}),
       true},
      {"a signature in other letters", lowerCase, false},
      {"a signature without its zero byte", noZero, false},
      // A footer needs a header before it.
      {"a footer overlapping the header", concat({cut(image, 17), footer(0)}),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TargaFileInfo info = inspectBoth(c.bytes, TargaStatus::ok);
    EXPECT_EQ(info.hasFooter, c.hasFooter);
    EXPECT_FALSE(info.hasExtension);
    EXPECT_EQ(info.alphaKind, TargaAlphaKind::unknown);
    EXPECT_STREQ(info.authorName, "");
    if (std::equal(image.begin(), image.end(), c.bytes.begin()))
      expectDecodedAlpha(c.bytes, {0x40, 0x40});
  }
}

TEST(Inspect, AnAreaAnywhereInsideTheFileCounts) {
  // Before the pixel data, as the 165 24-bit entries of a colour map that
  // true colour passes over: at offset 18.
  TgaFile file = tgaImage(2, 2, 1, 32, {1, 2, 3, 0x40, 4, 5, 6, 0x40});
  file.colorMapType = 1;
  file.colorMapLength = 165;
  file.colorMapEntrySize = 24;
  file.colorMap = extensionArea(ExtensionFields{});  // AttributesType 0
  const Bytes bytes = concat({tgaBytes(file), footer(18)});
  const TargaFileInfo info = inspectBoth(bytes, TargaStatus::ok);
  EXPECT_TRUE(info.hasExtension);
  EXPECT_EQ(info.alphaKind, TargaAlphaKind::none);
  EXPECT_EQ(alphaOf(decodeFromMemory(bytes, 0, alphaAsDeclared())),
            Bytes(2, 255));
  EXPECT_EQ(alphaOf(decodeFromFile(writeFixture("early.tga", bytes), 0,
                                   alphaAsDeclared())),
            Bytes(2, 255));
  // A pipe is read on from the end of the pixel data only: it never sees
  // the area.
  EXPECT_EQ(alphaOf(decodeFromPipe(bytes, bytes.size(), 0, alphaAsDeclared())),
            Bytes(2, 0x40));

  // Right up to the footer, a byte after the pixel data.
  const Bytes image =
      tgaBytes(tgaImage(2, 2, 1, 32, {1, 2, 3, 0x40, 4, 5, 6, 0x40}));
  const Bytes last =
      concat({image, Bytes{0}, extensionArea(ExtensionFields{}),
              footer(static_cast<std::uint32_t>(image.size() + 1))});
  EXPECT_TRUE(inspectBoth(last, TargaStatus::ok).hasExtension);
  expectDecodedAlpha(last, Bytes(2, 255));
}

// ---------------------------------------------------------------------------
// What inspection needs

TEST(Inspect, NeedsNothingButTheHeader) {
  // A header that claims 16384 x 16384 pixels, and nothing after it.
  const Bytes header = cut(tgaBytes(tgaImage(10, 16384, 16384, 24, {})), 18);
  TargaFileInfo info = inspectBoth(header, TargaStatus::ok);
  EXPECT_EQ(info.header.width, 16384);
  EXPECT_EQ(info.header.imageSize, 16384 * 16384 * 3);
  EXPECT_FALSE(info.hasFooter);

  // An image ID cut short: what there is of it.
  TgaFile withId = tgaImage(2, 1, 1, 24, {1, 2, 3});
  withId.id = {'a', 'b', 'c', 'd', 'e', 'f'};
  info = inspectBoth(cut(tgaBytes(withId), 21), TargaStatus::ok);
  EXPECT_EQ(info.header.idLength, 6);
  EXPECT_EQ(std::string(info.imageId, info.imageId + 6),
            std::string("abc\0\0\0", 6));

  const TargaFileInfo none{};
  for (std::size_t length : {0, 1, 17}) {
    SCOPED_TRACE(length);
    info = inspectBoth(cut(header, length), TargaStatus::headerTooShort);
    EXPECT_EQ(describe(TargaStatus::headerTooShort, info),
              describe(TargaStatus::headerTooShort, none));
  }
  info = dirtyInfo();
  EXPECT_EQ(inspectTargaMemory(nullptr, 100, info),
            TargaStatus::headerTooShort);
  info = dirtyInfo();
  EXPECT_EQ(inspectTargaFile(fixturePath("missing.tga").c_str(), info),
            TargaStatus::fileNotFound);
  EXPECT_EQ(describe(TargaStatus::fileNotFound, info),
            describe(TargaStatus::fileNotFound, none));
}

TEST(Inspect, APipeShowsItsHeaderAndIdButNoFooter) {
  const Bytes file = sampleLikeFile(trueVisionSampleArea());
  const int readEnd = pipeHolding(file);
  ASSERT_GE(readEnd, 0);
  TargaFileInfo info = dirtyInfo();
  EXPECT_EQ(inspectTargaFile(descriptorPath(readEnd).c_str(), info),
            TargaStatus::ok);
  close(readEnd);
  EXPECT_EQ(info.header.width, 5);
  EXPECT_EQ(std::string(info.imageId, info.imageId + 10), "Truevision");
  EXPECT_FALSE(info.hasFooter);
  EXPECT_FALSE(info.hasExtension);
}

TEST(Inspect, FilesFromOtherWritersShowTheirFooters) {
  ASSERT_TRUE(pillowAvailable())
      << "Pillow is missing: install the Debian package python3-pil";
  ASSERT_TRUE(commandExists("convert"))
      << "convert is missing: install the Debian package imagemagick";
  // Pillow ends every file with a footer that points at no extension area.
  const std::string pillow =
      writeTgaWithPillow(picture(7, 3), 7, 3, "RGBA", true, true, "pillow.tga");
  ASSERT_FALSE(pillow.empty());
  TargaFileInfo info = inspectBoth(readFile(pillow), TargaStatus::ok);
  EXPECT_EQ(info.header.imageType, 10);
  EXPECT_EQ(info.header.width, 7);
  EXPECT_EQ(info.header.pixelDepth, 32);
  EXPECT_TRUE(info.hasFooter);
  EXPECT_EQ(info.extensionOffset, 0u);
  EXPECT_FALSE(info.hasExtension);

  // ImageMagick writes a TGA 1.0 file.
  const std::string magick = fixturePath("magick.tga");
  ASSERT_TRUE(runCommand("convert " +
                         writePam("magick.pam", 7, 3, picture(7, 3), 4) + " " +
                         magick));
  info = inspectBoth(readFile(magick), TargaStatus::ok);
  EXPECT_EQ(info.header.width, 7);
  EXPECT_FALSE(info.hasFooter);
}

}  // namespace
