/*
 * Builds TGA files in memory, runs them through the library's inspection and decoding from memory
 * and from a file, and turns the results into values a test can compare. Inspections start from a
 * record filled by dirtyInfo() and end as text from describe(), so a field left unset in one of
 * them shows up as a difference. The file builders stack an image, an extension area and a footer,
 * and the footer's offset decides whether the area counts. Fixture names are fixed, so a later
 * call writes to the same name as an earlier one.
 */
#include "inspect_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include "fixture_files.h"

namespace {

// From a heap copy of exactly the file's size, so that a read past it is a
// sanitizer finding.
std::string inspectMemory(const Bytes& bytes) {
  // A vector may own more memory than size() says, which could hide a read just past the end; this
  // array has no such slack.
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

}  // namespace

// Every field of `info`, in words, so that two inspections compare as text
// and a difference shows where it is.
std::string describe(TargaStatus status, const TargaFileInfo& info) {
  std::ostringstream out;
  const TargaInfo& h = info.header;
  // The unary plus promotes byte-sized fields to int; without it the stream would print them as
  // characters.
  out << "status " << targaStatusMessage(status) << "; header " << +h.idLength
      << ' ' << +h.colorMapType << ' ' << +h.imageType << ' '
      << h.colorMapFirstEntry << ' ' << h.colorMapLength << ' '
      << +h.colorMapEntrySize << ' ' << h.xOrigin << ' ' << h.yOrigin << ' '
      << h.width << ' ' << h.height << ' ' << +h.pixelDepth << ' '
      << +h.imageDescriptor << ' ' << h.bytesPerPixel << ' ' << h.imageSize
      << ' ' << h.format << "; id";
  // Goes over the whole array, not just the first idLength bytes, so a byte left over from
  // dirtyInfo() prints as 90 (0x5A).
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
  // Filling raw bytes is valid only while TargaFileInfo stays trivially copyable; a std::string
  // member, say, would break it.
  std::memset(&info, 0x5A, sizeof info);
  return info;
}

// Inspected from memory and from a file, which must agree; the memory one.
TargaFileInfo inspectBoth(const Bytes& bytes, TargaStatus expected) {
  TargaFileInfo info = dirtyInfo();
  EXPECT_EQ(inspectTargaMemory(bytes.data(), bytes.size(), info), expected);
  // Both texts are held against `expected` and the first record, so the status of these two
  // inspections is checked along with their fields.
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

Bytes alphaOf(const DecodeResult& result) {
  Bytes alpha;
  // Alpha is the last byte of each 4-byte pixel: 8 bytes of pixels give those at 3 and 7.
  for (std::size_t at = 3; at < result.pixels.size(); at += 4)
    alpha.push_back(result.pixels[at]);
  return alpha;
}

DecodeResult expectDecodedAlpha(const Bytes& bytes, const Bytes& alpha) {
  const DecodeResult fromMemory = decodeFromMemory(bytes, 0, alphaAsDeclared());
  EXPECT_EQ(fromMemory.status, TargaStatus::ok)
      << targaStatusMessage(fromMemory.status);
  EXPECT_EQ(alphaOf(fromMemory), alpha);
  EXPECT_EQ(differenceBetween(decodeFromFile(writeFixture("decoded.tga", bytes),
                                             0, alphaAsDeclared()),
                              fromMemory),
            "");
  return fromMemory;
}

Bytes sampleLikeFile(const ExtensionFields& area) {
  Bytes pixels;
  for (int i = 0; i < 15; ++i) {
    // The first six pixels are equal, filling the 5-pixel first row and reaching one pixel into
    // the second; from i = 6 on the values differ, 102 up to 17 * 14 = 238, which still fits a
    // byte.
    const auto v = static_cast<std::uint8_t>(i < 6 ? 40 : 17 * i);
    pixels.insert(pixels.end(), {v, static_cast<std::uint8_t>(255 - v), 9, 0});
  }
  TgaFile file = tgaImage(10, 5, 3, 32, encodeRle(pixels, 4, 5));
  file.id = {'T', 'r', 'u', 'e', 'v', 'i', 's', 'i', 'o', 'n'};
  return withExtension(tgaBytes(file), area);
}

Bytes alphaImage() {
  return tgaBytes(tgaImage(2, 2, 1, 32, {1, 2, 3, 0x40, 4, 5, 6, 0x40}));
}

Bytes alphaImageOf(std::uint8_t imageType, std::uint8_t alpha) {
  Bytes pixels;
  // The first byte counts from 0 to 5, so no two neighbouring pixels are equal.
  for (std::uint8_t i = 0; i < 6; ++i)
    pixels.insert(pixels.end(), {i, 20, 30, alpha});
  return tgaBytes(tgaImage(imageType, 3, 2, 32,
                           imageType == 10 ? encodeRle(pixels, 4, 3) : pixels));
}

Bytes declaringAlpha(const Bytes& image, std::uint8_t attributesType) {
  ExtensionFields area;
  area.attributesType = attributesType;
  return withExtension(image, area);
}

std::vector<LyingFooter> lyingFooters() {
  const Bytes image = alphaImage();
  // The first offset after the image: an 18-byte header and 8 bytes of pixels make it 26.
  const auto at = static_cast<std::uint32_t>(image.size());
  ExtensionFields wrongSize;
  wrongSize.size = 494;
  ExtensionFields noSize;
  noSize.size = 0;
  const Bytes area = extensionArea(ExtensionFields{});
  Bytes lowerCase = concat({image, area, footer(at)});
  lowerCase[lowerCase.size() - 10] = 'x';  // "TRUEVISION-xFILE."
  Bytes noZero = concat({image, area, footer(at)});
  noZero.back() = '.';
  // yOrigin (bytes 10 and 11) holds 495, so an area at offset 10 would have
  // a sound size field: only its place inside the header rules it out.
  Bytes inHeader = concat({image, Bytes(500, 0), footer(10)});
  // Low byte first: 0x01EF is 495.
  inHeader[10] = 0xEF;
  inHeader[11] = 0x01;
  // The huge offsets would pass a 32-bit sum that wraps: 0xFFFFFF00 + 495 gives 239 and 0xFFFFFFFF
  // + 495 gives 494, both inside the file. The area cut to 494 bytes starts at 27 and needs to
  // reach 522, but the footer begins at 521.
  return {
      {"no footer", concat({image, area}), false, true},
      {"a footer with no extension area", concat({image, footer(0)}), true,
       true},
      {"a footer with no extension area but a developer directory",
       concat({image, area, footer(0, at)}), true, true},
      {"an offset past the end", concat({image, area, footer(0xFFFFFF00)}),
       true, true},
      {"the largest offset", concat({image, area, footer(0xFFFFFFFF)}), true,
       true},
      // Its size field sound, its last byte would be the footer's first.
      {"an area that runs one byte into the footer",
       concat({image, Bytes{0}, cut(area, 494), footer(at + 1)}), true, true},
      {"an area that starts inside the footer",
       concat({image, area, footer(at + 495 + 4)}), true, true},
      {"an area inside the header", inHeader, true, true},
      {"a size field of 494",
       concat({image, extensionArea(wrongSize), footer(at)}), true, true},
      {"a size field of 0", concat({image, extensionArea(noSize), footer(at)}),
       true, true},
      {"a signature in other letters", lowerCase, false, true},
      {"a signature without its zero byte", noZero, false, true},
      // A footer needs a header before it.
      {"a footer overlapping the header", concat({cut(image, 17), footer(0)}),
       false, false},
  };
}

Bytes areaBeforeThePixels() {
  TgaFile file = tgaImage(2, 2, 1, 32, {1, 2, 3, 0x40, 4, 5, 6, 0x40});
  file.colorMapType = 1;
  // 165 entries of 3 bytes are 495 bytes, exactly the size of the area that stands in for the map.
  file.colorMapLength = 165;
  file.colorMapEntrySize = 24;
  file.colorMap = extensionArea(ExtensionFields{});
  // The map follows the 18-byte header directly because the file has no image ID; adding one would
  // move the area away from offset 18.
  return concat({tgaBytes(file), footer(18)});
}

Bytes areaUpToTheFooter() {
  const Bytes image = alphaImage();
  // The area runs from 27 up to 522, where the footer begins: the closest fit that counts, one
  // byte more than the overrunning case in lyingFooters() leaves room for.
  return concat({image, Bytes{0}, extensionArea(ExtensionFields{}),
                 footer(static_cast<std::uint32_t>(image.size() + 1))});
}
