// TGA 2.0 tails built by hand, field by field: an extension area with any
// values (a wrong size field included) and the footer that points at it,
// for the files no writer on this machine makes, TrueVision's own samples
// among them.

#ifndef TGALOAD_TESTS_EXTENSION_AREA_H
#define TGALOAD_TESTS_EXTENSION_AREA_H

#include <cstdint>
#include <string>

#include "tga_writer.h"

struct ExtensionFields {
  std::uint16_t size = 495;  // the area's first field, as written
  std::string authorName;
  std::string authorComment[4];
  std::uint16_t stamp[6] = {};  // month, day, year, hour, minute, second
  std::string jobName;
  std::uint16_t jobTime[3] = {};
  std::string softwareId;
  std::uint16_t softwareVersion = 0;
  char softwareLetter = ' ';
  std::uint32_t keyColour = 0;
  std::uint16_t aspect[2] = {};
  std::uint16_t gamma[2] = {};
  std::uint32_t colourCorrectionOffset = 0;
  std::uint32_t postageStampOffset = 0;
  std::uint32_t scanLineOffset = 0;
  std::uint8_t attributesType = 0;
};

// The 495 bytes of an extension area; text fields zero-padded, cut to
// their size (a text of the field's full size leaves no zero byte).
Bytes extensionArea(const ExtensionFields& fields);

// A footer: the two offsets, then "TRUEVISION-XFILE." and a zero byte.
Bytes footer(std::uint32_t extensionOffset, std::uint32_t developerOffset = 0);

// `file` followed by `area` and a footer pointing at it.
Bytes withExtension(const Bytes& file, const ExtensionFields& area);

// The AttributesType 2 area TrueVision's own samples carry.
ExtensionFields trueVisionSampleArea();

#endif  // TGALOAD_TESTS_EXTENSION_AREA_H
