// A small TGA writer for test fixtures and the demo images: every header
// field is the caller's, so a fixture can hold any value, valid or not.

#ifndef TGALOAD_TESTS_TGA_WRITER_H
#define TGALOAD_TESTS_TGA_WRITER_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The 18 header bytes by field, then what follows them in the file.
struct TgaFile {
  std::uint8_t colorMapType = 0;
  std::uint8_t imageType = 2;
  std::uint16_t colorMapFirstEntry = 0;
  std::uint16_t colorMapLength = 0;
  std::uint8_t colorMapEntrySize = 0;
  std::uint16_t xOrigin = 0;
  std::uint16_t yOrigin = 0;
  std::uint16_t width = 0;  // written as is: 0xFFFF reads back as -1
  std::uint16_t height = 0;
  std::uint8_t pixelDepth = 24;
  std::uint8_t imageDescriptor = 0;
  Bytes id;         // the image ID field; its size is the idLength byte
  Bytes colorMap;   // written as given, whatever colorMapLength says
  Bytes pixelData;  // raw pixels, or packets from encodeRle
};

// A TGA image with no ID field and no colour map: the given type, size and
// depth, and `pixelData` (raw pixels or run-length packets) after the header.
TgaFile tgaImage(std::uint8_t imageType, std::uint16_t width,
                 std::uint16_t height, std::uint8_t pixelDepth,
                 Bytes pixelData);

// The file's bytes: header, ID, colour map, pixel data.
Bytes tgaBytes(const TgaFile& file);

// Run-length packets for `pixels` (file order, `bytesPerPixel` bytes each):
// runs of two or more identical pixels become run packets, the rest raw
// packets, none longer than 128 pixels and none crossing a row end.
Bytes encodeRle(const Bytes& pixels, int bytesPerPixel, int width);

// The first `length` bytes of `bytes`: a file cut short.
Bytes cut(Bytes bytes, std::size_t length);

// The parts one after another: packets and pixels joined into pixel data.
Bytes concat(std::initializer_list<Bytes> parts);

// Writes `bytes` to `path`; returns false when the file cannot be written.
bool writeBytes(const std::string& path, const Bytes& bytes);

#endif  // TGALOAD_TESTS_TGA_WRITER_H
