#include "malformed_files.h"

#include <GL/gl.h>

#include <utility>

namespace {

constexpr LoadFlags luminance = LOAD_GREY_AS_LUMINANCE;
constexpr LoadFlags alpha = LOAD_GREY_AS_ALPHA;
constexpr std::uint16_t minus1 = 0xFFFF;
constexpr const char* tooShort = "File too short for a TGA header";
constexpr const char* early = "Pixel data ends early";
constexpr const char* badSize = "Invalid image size";
constexpr const char* badType = "Unsupported image type";
constexpr const char* lowGrey = "Greyscale depth below 8 bits";
constexpr const char* deepGrey = "Unsupported greyscale depth";

MalformedFile refused(std::string fault, Bytes bytes, LoadFlags flags,
                      const char* message) {
  return {std::move(fault), std::move(bytes), flags, message, 0, {}};
}

MalformedFile refused(std::string fault, const TgaFile& file, LoadFlags flags,
                      const char* message) {
  return refused(std::move(fault), tgaBytes(file), flags, message);
}

MalformedFile loads(std::string fault, const TgaFile& file, LoadFlags flags,
                    std::uint32_t format, Bytes pixels) {
  return {std::move(fault), tgaBytes(file), flags,
          nullptr,          format,         std::move(pixels)};
}

// A 2 x 1 true-colour image at 24 bits after a colour map of three entries of
// `entryBits` bits: the loader passes over 3 * ((entryBits + 7) / 8) bytes,
// and a wrong count shifts the pixels or runs out of data.
MalformedFile mapEntriesOf(std::uint8_t entryBits) {
  TgaFile file = tgaImage(2, 2, 1, 24, {1, 2, 3, 4, 5, 6});
  file.colorMapType = 1;
  file.colorMapLength = 3;
  file.colorMapEntrySize = entryBits;
  file.colorMap = Bytes(3 * ((entryBits + 7) / 8), 0xEE);
  return loads("a colour map of " + std::to_string(entryBits) + "-bit entries",
               file, 0, GL_RGB, {3, 2, 1, 6, 5, 4});
}

// `file` with an ID field of `idLength` bytes, cut `kept` bytes into it.
Bytes idCutShort(TgaFile file, std::size_t idLength, std::size_t kept) {
  file.id = Bytes(idLength, 'I');
  return cut(tgaBytes(file), 18 + kept);
}

// `file` claiming a colour map of 100 entries of 3 bytes that it does not
// hold.
TgaFile withMissingColourMap(TgaFile file) {
  file.colorMapType = 1;
  file.colorMapLength = 100;
  file.colorMapEntrySize = 24;
  return file;
}

}  // namespace

std::vector<MalformedFile> malformedFiles() {
  const TgaFile rgb2x2 = tgaImage(2, 2, 2, 24, Bytes(12, 9));

  std::vector<MalformedFile> files;
  files = {
      // Shorter than the 18-byte header.
      refused("a single byte", Bytes{0}, 0, tooShort),
      refused("a header cut inside its width field", cut(tgaBytes(rgb2x2), 13),
              0, tooShort),

      // A whole header and nothing after it.
      refused("no pixel data, raw", tgaImage(2, 2, 2, 32, {}), 0, early),
      refused("no pixel data, run-length", tgaImage(10, 2, 2, 24, {}), 0,
              early),

      // Pixel data that ends before the image is full.
      refused("raw data ending inside a pixel",
              tgaImage(2, 2, 2, 24, Bytes(11, 7)), 0, early),
      refused("raw data ending one pixel short",
              tgaImage(2, 2, 2, 32, Bytes(12, 7)), 0, early),
      refused("raw greyscale one byte short", tgaImage(3, 3, 3, 8, Bytes(8, 7)),
              alpha, early),
      // A run of 2, then a run packet with two of its pixel's three bytes.
      refused("a run packet ending inside its pixel",
              tgaImage(10, 4, 1, 24, {0x81, 1, 2, 3, 0x81, 1, 2}), 0, early),
      // A raw packet of 4 pixels with 3 2/3 pixels of data.
      refused("a raw packet ending inside a pixel",
              tgaImage(10, 4, 1, 24, {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
              0, early),
      // A run of 2 of the 4 pixels, then nothing.
      refused("run-length data ending between packets",
              tgaImage(10, 4, 1, 32, {0x81, 1, 2, 3, 4}), 0, early),
      // A run of 1, then a packet header whose pixel is missing.
      refused("a packet header as the last byte",
              tgaImage(10, 2, 1, 24, {0x80, 1, 2, 3, 0x80}), 0, early),
      // 128 of 200 pixels, then a header byte alone.
      refused("run-length greyscale ending early",
              tgaImage(11, 200, 1, 8, {0xFF, 1, 0x81}), luminance, early),
      // 256 pixels need two packets at least: 8 bytes, not 4.
      refused("fewer bytes than the tightest run-length encoding",
              tgaImage(10, 256, 1, 24, {0xFF, 1, 2, 3}), 0, early),

      // Sides that are negative as signed 16-bit values.
      refused("a negative width", tgaImage(2, minus1, 2, 24, Bytes(6, 0)), 0,
              badSize),
      refused("a negative height, run-length",
              tgaImage(10, 2, minus1, 24, {0x81, 1, 2, 3}), 0, badSize),
      // -2 x -3 x 3 is a positive 18.
      refused("both sides negative",
              tgaImage(2, 0xFFFE, 0xFFFD, 24, Bytes(18, 0)), 0, badSize),
      refused("a negative greyscale width",
              tgaImage(3, 0xFFFB, 1, 8, Bytes(5, 0)), luminance, badSize),

      // Empty images: nothing to read, whatever follows the header.
      loads("zero width, bytes after the header",
            tgaImage(2, 0, 5, 24, {1, 2, 3}), 0, GL_RGB, {}),
      loads("zero height, run-length, a packet after the header",
            tgaImage(10, 7, 0, 32, {0xFF, 1, 2, 3, 4}), 0, GL_RGBA, {}),
      loads("zero width and height, greyscale", tgaImage(3, 0, 0, 8, {}),
            luminance, GL_LUMINANCE, {}),

      // width x height x bytes per pixel beyond 2^31 - 1.
      refused("32767 x 32767 x 4 bytes", tgaImage(2, 32767, 32767, 32, {}), 0,
              badSize),
      // 2 147 549 180 bytes: 65 533 more than a signed 32-bit size holds.
      refused("32767 x 16385 x 4 bytes, just past 2^31 - 1",
              tgaImage(10, 32767, 16385, 32, {0xFF, 1, 2, 3, 4}), 0, badSize),
      refused("32767 x 32767 x 3 bytes, run-length",
              tgaImage(10, 32767, 32767, 24, {}), 0, badSize),

      // Sizes within range that the file cannot hold: refused before the
      // buffer is allocated.
      refused("a 16384 x 16384 raw image in 20 bytes",
              tgaImage(2, 16384, 16384, 32, {1, 2}), 0, early),
      refused("a 16384 x 16384 run-length image in 20 bytes",
              tgaImage(10, 16384, 16384, 32, {0xFF, 2}), 0, early),

      // Packets claiming more pixels than the image has left: the excess is
      // not stored, and decoding ends when the image is full.
      loads("a run packet of 128 into a 2-pixel image",
            tgaImage(10, 2, 1, 24, {0xFF, 0x10, 0x20, 0x30}), 0, GL_RGB,
            {0x30, 0x20, 0x10, 0x30, 0x20, 0x10}),
      loads("a raw packet of 128 with the image's 2 pixels only",
            tgaImage(10, 2, 1, 24, {0x7F, 1, 2, 3, 4, 5, 6}), 0, GL_RGB,
            {3, 2, 1, 6, 5, 4}),
      loads("a raw packet of 4 with all its pixels into a 2-pixel image",
            tgaImage(
                10, 2, 1, 32,
                {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
            0, GL_RGBA, {3, 2, 1, 4, 7, 6, 5, 8}),
      // A raw packet of 2, then a run of 6 with room for 1.
      loads("a greyscale run past the image",
            tgaImage(11, 3, 1, 8, {0x01, 7, 8, 0x85, 9}), alpha, GL_ALPHA,
            {7, 8, 9}),

      // Fields before the pixel data that run past the end of the file.
      refused("an ID field running past the end of the file",
              idCutShort(tgaImage(2, 2, 1, 24, Bytes(6, 1)), 40, 10), 0, early),
      refused("a colour map running past the end of the file",
              withMissingColourMap(tgaImage(2, 2, 1, 24, Bytes(6, 1))), 0,
              early),
      refused("an ID field running past the end, 16384 x 16384 run-length",
              idCutShort(tgaImage(10, 16384, 16384, 24, {}), 200, 2), 0, early),
      refused("a colour map running past the end, 16384 x 16384",
              withMissingColourMap(tgaImage(2, 16384, 16384, 24, {1, 2})), 0,
              early),
      refused(
          "an ID field and a colour map past the end, 16384 x 16384",
          [] {
            TgaFile file = tgaImage(2, 16384, 16384, 24, {});
            file.id = Bytes(2, 'I');
            file.colorMapType = 1;
            file.colorMapLength = 100;
            return file;
          }(),
          0, early),

      // A colour-map length with a map type other than 1: no map to pass
      // over, so the pixels follow the header at once.
      loads("a colour-map length without a colour map",
            [] {
              TgaFile file = tgaImage(2, 2, 1, 24, {1, 2, 3, 4, 5, 6});
              file.colorMapType = 2;
              file.colorMapLength = 100;
              file.colorMapEntrySize = 24;
              return file;
            }(),
            0, GL_RGB, {3, 2, 1, 6, 5, 4}),

      // Greyscale below 8 bits a pixel, which would take no bytes.
      refused("greyscale at 4 bits", tgaImage(3, 2, 1, 4, {1, 2}), luminance,
              lowGrey),
      refused("run-length greyscale at 7 bits",
              tgaImage(11, 2, 1, 7, {0x81, 1}), alpha, lowGrey),
      refused("greyscale at 0 bits", tgaImage(3, 2, 1, 0, {}),
              luminance | alpha, lowGrey),

      // Greyscale of 3 bytes a pixel and more, which has no agreed meaning;
      // the grey flag is asked for first, the size judged after.
      refused("greyscale at 24 bits", tgaImage(3, 2, 1, 24, Bytes(6, 1)),
              luminance, deepGrey),
      refused("run-length greyscale at 32 bits",
              tgaImage(11, 2, 1, 32, {0x81, 1, 2, 3, 4}), alpha, deepGrey),
      refused("greyscale at 40 bits", tgaImage(3, 1, 1, 40, Bytes(5, 1)),
              luminance, deepGrey),
      refused("greyscale at 32 bits without a grey flag",
              tgaImage(3, 2, 1, 32, Bytes(8, 1)), 0,
              "Must be LUMINANCE or ALPHA greyscale"),
      refused("greyscale at 32 bits with a negative width",
              tgaImage(3, minus1, 1, 32, Bytes(4, 1)), luminance, deepGrey),

      // Image types no TGA reader here knows.
      refused("image type 0", tgaImage(0, 2, 1, 24, Bytes(6, 0)), 0, badType),
      refused("image type 4", tgaImage(4, 2, 1, 24, Bytes(6, 0)), 0, badType),
      refused("image type 8", tgaImage(8, 2, 1, 8, Bytes(2, 0)), luminance,
              badType),
      refused("image type 12", tgaImage(12, 2, 1, 8, Bytes(2, 0)), luminance,
              badType),
      refused("image type 32", tgaImage(32, 2, 1, 24, Bytes(6, 0)), 0, badType),
      refused("image type 255", tgaImage(255, 2, 1, 24, Bytes(6, 0)), 0,
              badType),

      // Random bytes after a valid header.
      loads("random raw pixels",
            tgaImage(2, 2, 1, 24, {0x9C, 0x3F, 0xE1, 0x07, 0xB2, 0x5D}), 0,
            GL_RGB, {0xE1, 0x3F, 0x9C, 0x5D, 0xB2, 0x07}),
      loads("random bytes after the pixel data",
            tgaImage(2, 1, 1, 32,
                     {0x41, 0xD2, 0x6B, 0x0F, 0xC8, 0x33, 0x9E, 0x71, 0x05,
                      0xAA, 0x5C, 0xE7}),
            0, GL_RGBA, {0x6B, 0xD2, 0x41, 0x0F}),
      // 0xC3 is a run of 68: it fills the 3 pixels; the rest is never read.
      loads("random run-length bytes that fill the image",
            tgaImage(10, 3, 1, 24, {0xC3, 0x9A, 0x11, 0x5E, 0x77, 0x01, 0xF4}),
            0, GL_RGB, {0x5E, 0x11, 0x9A, 0x5E, 0x11, 0x9A, 0x5E, 0x11, 0x9A}),
      // 0x37 is a raw packet of 56 pixels with one pixel of data after it.
      refused("random run-length bytes that end early",
              tgaImage(10, 4, 4, 32, {0x37, 0xA4, 0x19, 0xF0, 0x62, 0x8B}), 0,
              early),
      // 0x02 is a raw packet of 3, 0x80 a run of 1.
      loads("random run-length greyscale bytes",
            tgaImage(11, 4, 1, 8, {0x02, 0xD3, 0x4A, 0x91, 0x80, 0x2C, 0x6E}),
            luminance, GL_LUMINANCE, {0xD3, 0x4A, 0x91, 0x2C}),
      loads("random origin, descriptor and colour-map fields",
            [] {
              TgaFile file = tgaImage(2, 1, 1, 24, {0x10, 0x20, 0x30});
              file.colorMapType = 0xA7;
              file.colorMapFirstEntry = 0x8E21;
              file.colorMapLength = 0xFFFF;
              file.colorMapEntrySize = 0xF3;
              file.xOrigin = 0xBEEF;
              file.yOrigin = 0x8000;
              file.imageDescriptor = 0xFF;
              return file;
            }(),
            0, GL_RGB, {0x30, 0x20, 0x10}),
  };
  // Colour maps whose entries are not 15, 16, 24 or 32 bits, and those that
  // are.
  for (const std::uint8_t bits : {0, 1, 9, 15, 16, 24, 32, 33, 255})
    files.push_back(mapEntriesOf(bits));
  return files;
}
