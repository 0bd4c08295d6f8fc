/*
 * Builds TGA files in memory for tests and writes them out. A TgaFile is serialised field by field
 * by tgaBytes, which checks nothing, so invalid headers pass through unchanged; encodeRle, concat
 * and cut prepare or damage the bytes around that step.
 */
#include "tga_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

void putShort(Bytes& out, std::uint16_t value) {
  // Low byte first, as TGA stores it: 0x0102 becomes 02 01.
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Here a and b are pixel indices, not byte offsets.
bool samePixel(const Bytes& pixels, std::size_t a, std::size_t b, int size) {
  return std::memcmp(&pixels[a * size], &pixels[b * size], size) == 0;
}

}  // namespace

TgaFile tgaImage(std::uint8_t imageType, std::uint16_t width,
                 std::uint16_t height, std::uint8_t pixelDepth,
                 Bytes pixelData) {
  TgaFile file;
  file.imageType = imageType;
  file.width = width;
  file.height = height;
  file.pixelDepth = pixelDepth;
  file.pixelData = std::move(pixelData);
  return file;
}

Bytes tgaBytes(const TgaFile& file) {
  Bytes out;
  // The length has one byte, so it matches the ID only up to 255 bytes.
  out.push_back(static_cast<std::uint8_t>(file.id.size()));
  out.push_back(file.colorMapType);
  out.push_back(file.imageType);
  putShort(out, file.colorMapFirstEntry);
  putShort(out, file.colorMapLength);
  out.push_back(file.colorMapEntrySize);
  putShort(out, file.xOrigin);
  putShort(out, file.yOrigin);
  putShort(out, file.width);
  putShort(out, file.height);
  out.push_back(file.pixelDepth);
  out.push_back(file.imageDescriptor);
  out.insert(out.end(), file.id.begin(), file.id.end());
  out.insert(out.end(), file.colorMap.begin(), file.colorMap.end());
  out.insert(out.end(), file.pixelData.begin(), file.pixelData.end());
  return out;
}

Bytes encodeRle(const Bytes& pixels, int bytesPerPixel, int width) {
  Bytes out;
  // Both bytesPerPixel and width must be above zero, as they divide. Trailing bytes short of a
  // whole pixel are dropped.
  const std::size_t count = pixels.size() / bytesPerPixel;
  std::size_t at = 0;
  while (at < count) {
    // With width 4 and at 5, this is (5 / 4 + 1) * 4 = 8, the end of the second row.
    const std::size_t rowEnd = (at / width + 1) * width;
    const std::size_t limit = std::min(rowEnd, at + 128);
    std::size_t run = 1;
    while (at + run < limit && samePixel(pixels, at, at + run, bytesPerPixel))
      ++run;
    if (run >= 2) {
      // The top bit marks a run and the low seven hold its length less one: 5 pixels give 0x84,
      // 128 give 0xFF.
      out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
      out.insert(out.end(), &pixels[at * bytesPerPixel],
                 &pixels[(at + 1) * bytesPerPixel]);
      at += run;
      continue;
    }
    // A raw packet runs until the next pair of identical pixels.
    std::size_t raw = 1;
    // For a row A B C C it stops at raw = 2, leaving C C to the next pass as a run.
    while (at + raw < limit &&
           !(at + raw + 1 < limit &&
             samePixel(pixels, at + raw, at + raw + 1, bytesPerPixel)))
      ++raw;
    out.push_back(static_cast<std::uint8_t>(raw - 1));
    out.insert(out.end(), &pixels[at * bytesPerPixel],
               &pixels[(at + raw) * bytesPerPixel]);
    at += raw;
  }
  return out;
}

Bytes cut(Bytes bytes, std::size_t length) {
  // A length beyond the current size pads with zeros instead.
  bytes.resize(length);
  return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
  // A UTF-8 name, on Windows too (where fopen would take the code page's).
  std::ofstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!bytes.empty())
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so a late write error is seen by the test below, as is a
  // failed open.
  file.close();
  return !file.fail();
}
