/*
 * Builds the bytes that end a TGA 2.0 file, for tests that need exact control over them. Fields
 * are appended to a byte vector in file order by helpers for little-endian numbers and fixed-width
 * text. No offsets are stored, so the order and widths of the appends are the layout, and moving
 * one shifts all that follow. To finish a file, the area goes right behind its bytes and the
 * footer records the file's old length, which is where the area starts.
 */
#include "extension_area.h"

#include <algorithm>

namespace {

void put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putText(Bytes& out, const std::string& text, std::size_t size) {
  // Takes exactly `size` bytes whatever the text: "Ricky True" in a field of 41 is 10 letters and
  // 31 zeros.
  const std::size_t length = std::min(text.size(), size);
  out.insert(out.end(), text.begin(), text.begin() + length);
  out.insert(out.end(), size - length, 0);
}

}  // namespace

Bytes extensionArea(const ExtensionFields& fields) {
  Bytes out;
  // Written as given and not used for the layout: a wrong size still heads an area of 495 bytes.
  put16(out, fields.size);
  putText(out, fields.authorName, 41);
  for (const std::string& line : fields.authorComment) putText(out, line, 81);
  for (const std::uint16_t value : fields.stamp) put16(out, value);
  putText(out, fields.jobName, 41);
  for (const std::uint16_t value : fields.jobTime) put16(out, value);
  putText(out, fields.softwareId, 41);
  put16(out, fields.softwareVersion);
  out.push_back(static_cast<std::uint8_t>(fields.softwareLetter));
  put32(out, fields.keyColour);
  for (const std::uint16_t value : fields.aspect) put16(out, value);
  for (const std::uint16_t value : fields.gamma) put16(out, value);
  put32(out, fields.colourCorrectionOffset);
  put32(out, fields.postageStampOffset);
  put32(out, fields.scanLineOffset);
  out.push_back(fields.attributesType);
  return out;
}

Bytes footer(std::uint32_t extensionOffset, std::uint32_t developerOffset) {
  Bytes out;
  put32(out, extensionOffset);
  put32(out, developerOffset);
  const std::string signature = "TRUEVISION-XFILE.";
  out.insert(out.end(), signature.begin(), signature.end());
  out.push_back(0);
  return out;
}

Bytes withExtension(const Bytes& file, const ExtensionFields& area) {
  return concat({file, extensionArea(area),
                 footer(static_cast<std::uint32_t>(file.size()))});
}

ExtensionFields trueVisionSampleArea() {
  ExtensionFields fields;
  fields.authorName = "Ricky True";
  fields.authorComment[0] = "Sample 32 bit run length compressed image";
  fields.stamp[0] = 4;
  fields.stamp[1] = 27;
  fields.stamp[2] = 1990;
  fields.stamp[3] = 15;
  fields.stamp[4] = 7;
  fields.stamp[5] = 34;
  fields.jobName = "TGA Utilities";
  fields.softwareId = "TGAEdit";
  fields.softwareVersion = 100;
  fields.softwareLetter = ' ';
  fields.aspect[0] = 1;
  fields.aspect[1] = 1;
  fields.gamma[0] = 1;
  fields.gamma[1] = 1;
  fields.attributesType = 2;
  return fields;
}
