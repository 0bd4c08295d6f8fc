/*
 * Builds small TGA files in memory, together with the flags and options to decode them with. A
 * deterministic pixel pattern is laid out as raw or run-length data, given a header and, for
 * mapped images, a colour map, and turned into bytes. decodeFixtures collects such files into a
 * list that covers the image types, depths, origins and options. everyOptionCombination separately
 * lists option sets to try on a file. Nothing is shared between calls, so the same size gives the
 * same fixtures again.
 */
#include "decode_fixtures.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// The value behind pixel `i`: the first three of every eight pixels share
// one, the others each have their own.
std::size_t patternValue(std::size_t i) { return i % 8 < 3 ? i / 8 * 8 : i; }

// `count` pixels of `bytes` bytes each, in the pattern.
Bytes patternedPixels(std::size_t count, int bytes, unsigned salt) {
  Bytes out;
  out.reserve(count * bytes);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t v = patternValue(i);
    // The sum is cut to a byte: value 3, byte 1 and salt 1 give 393 + 71 + 29 = 493, stored as
    // 237. The salt keeps the fixtures' pixels apart.
    for (int b = 0; b < bytes; ++b)
      out.push_back(static_cast<std::uint8_t>(v * 131 + b * 71 + salt * 29));
  }
  return out;
}

// `count` colour-map indices of `bytes` (1 or 2) bytes, little-endian, in
// the pattern, each within the map [first, first + length).
Bytes patternedIndices(std::size_t count, int bytes, unsigned first,
                       unsigned length) {
  Bytes out;
  for (std::size_t i = 0; i < count; ++i) {
    // The remainder is taken before `first` is added, which keeps the index inside the map. With
    // first 300 and length 9, pixel 3 gives 300 + 15 % 9 = 306, stored as 0x32, 0x01. `length`
    // must not be 0.
    const auto index =
        static_cast<unsigned>(first + patternValue(i) * 5 % length);
    out.push_back(static_cast<std::uint8_t>(index & 0xFF));
    if (bytes == 2) out.push_back(static_cast<std::uint8_t>(index >> 8));
  }
  return out;
}

struct Layout {
  std::uint8_t imageType;
  std::uint8_t depth;
  std::uint8_t descriptor;
};

// The run-length types are 9, 10 and 11, each 8 above its raw form.
bool isRunLength(std::uint8_t imageType) { return imageType >= 9; }

// A file of the layout whose pixel data is `pixels` (file order), encoded
// as its type says.
TgaFile fileOf(const Layout& layout, std::uint16_t width, std::uint16_t height,
               const Bytes& pixels) {
  // Rounded up, so that 15-bit pixels take two bytes.
  const int bytes = (layout.depth + 7) / 8;
  // A width of 0 leaves no rows to encode, so the empty pixels are passed on as they are.
  TgaFile file = tgaImage(layout.imageType, width, height, layout.depth,
                          isRunLength(layout.imageType) && width > 0
                              ? encodeRle(pixels, bytes, width)
                              : pixels);
  file.imageDescriptor = layout.descriptor;
  return file;
}

// The `depth` in `layout` is the size of an index here; the size of a colour is `entryBits`.
struct MapLayout {
  Layout layout;
  std::uint16_t first;
  std::uint16_t length;
  std::uint8_t entryBits;
};

TgaFile colourMappedFile(const MapLayout& map, std::uint16_t width,
                         std::uint16_t height) {
  const std::size_t count = std::size_t{width} * height;
  TgaFile file = fileOf(
      map.layout, width, height,
      patternedIndices(count, map.layout.depth / 8, map.first, map.length));
  file.colorMapType = 1;
  file.colorMapFirstEntry = map.first;
  file.colorMapLength = map.length;
  file.colorMapEntrySize = map.entryBits;
  // The map holds only the entries from `first` on, `length` of them, so index `first` means its
  // first bytes.
  file.colorMap = patternedPixels(map.length, (map.entryBits + 7) / 8, 7);
  return file;
}

}  // namespace

std::vector<DecodeFixture> decodeFixtures(std::uint16_t width,
                                          std::uint16_t height) {
  const std::size_t count = std::size_t{width} * height;
  TargaDecodeOptions none;
  TargaDecodeOptions origin;
  origin.honourOrigin = true;
  TargaDecodeOptions maps;
  maps.expandColourMaps = true;
  TargaDecodeOptions mapsAndOrigin = maps;
  mapsAndOrigin.honourOrigin = true;
  TargaDecodeOptions sixteen;
  sixteen.expandSixteenBit = true;
  TargaDecodeOptions sixteenAndOrigin = sixteen;
  sixteenAndOrigin.honourOrigin = true;
  // Filled by position: the three values go to the first three members, so reordering the struct
  // would change which options these fixtures use.
  const TargaDecodeOptions all{true, true, true};
  TargaDecodeOptions fileOrder;
  fileOrder.fileChannelOrder = true;
  TargaDecodeOptions fileOrderAndMaps = maps;
  fileOrderAndMaps.fileChannelOrder = true;
  TargaDecodeOptions fileOrderAndAll = all;
  fileOrderAndAll.fileChannelOrder = true;

  const auto plain = [&](const Layout& layout, unsigned salt) {
    return tgaBytes(
        fileOf(layout, width, height,
               patternedPixels(count, (layout.depth + 7) / 8, salt)));
  };
  const auto mapped = [&](const MapLayout& map) {
    return tgaBytes(colourMappedFile(map, width, height));
  };
  // True-colour pixels that don't use the map in front of them. The decoder has to skip 5 ID bytes
  // and 12 map bytes; reading pixels too early would bring the 0xEE filler into the image.
  TgaFile withIdAndMap =
      fileOf({2, 24, 0}, width, height, patternedPixels(count, 3, 8));
  withIdAndMap.id = {'f', 'r', 'o', 'n', 't'};
  withIdAndMap.colorMapType = 1;
  withIdAndMap.colorMapLength = 4;
  withIdAndMap.colorMapEntrySize = 24;
  withIdAndMap.colorMap = Bytes(12, 0xEE);

  // The last value of an entry is the pixel format that its flags and options lead to. In the
  // descriptors, 0x20 means top row first, 0x10 right column first, and the low four bits count
  // alpha bits.
  return {
      {"raw 24-bit", plain({2, 24, 0x00}, 1), 0, none, GL_RGB},
      {"run-length 24-bit, top-left, origin honoured", plain({10, 24, 0x20}, 2),
       0, origin, GL_RGB},
      {"raw 32-bit, top-right, origin honoured", plain({2, 32, 0x38}, 3), 0,
       origin, GL_RGBA},
      {"run-length 32-bit, top-left, rows in file order",
       plain({10, 32, 0x28}, 4), 0, none, GL_RGBA},
      {"raw 8-bit greyscale as luminance", plain({3, 8, 0x00}, 5),
       LOAD_GREY_AS_LUMINANCE, none, GL_LUMINANCE},
      {"run-length 8-bit greyscale as alpha, bottom-right, origin honoured",
       plain({11, 8, 0x10}, 6), LOAD_GREY_AS_ALPHA, origin, GL_ALPHA},
      {"raw 16-bit greyscale", plain({3, 16, 0x00}, 7), LOAD_GREY_AS_LUMINANCE,
       none, GL_LUMINANCE_ALPHA},
      {"an ID field and an unused colour map before raw 24-bit",
       tgaBytes(withIdAndMap), 0, all, GL_RGB},
      {"raw colour-mapped, 8-bit indices, 24-bit entries",
       mapped({{1, 8, 0x00}, 0, 7, 24}), 0, maps, GL_RGB},
      {"run-length colour-mapped, 16-bit indices, 32-bit entries from 300, "
       "top-left, origin honoured",
       mapped({{9, 16, 0x20}, 300, 9, 32}), 0, mapsAndOrigin, GL_RGBA},
      {"raw colour-mapped, 8-bit indices, 16-bit entries from 2",
       mapped({{1, 8, 0x00}, 2, 5, 16}), 0, maps, GL_RGB},
      {"run-length colour-mapped, 8-bit indices, 15-bit entries",
       mapped({{9, 8, 0x00}, 0, 6, 15}), 0, maps, GL_RGB},
      {"raw 16-bit true colour, every option", plain({2, 16, 0x00}, 9), 0, all,
       GL_RGB},
      {"run-length 15-bit true colour, top-right, origin honoured",
       plain({10, 15, 0x30}, 10), 0, sixteenAndOrigin, GL_RGB},
      {"raw 24-bit in file order", plain({2, 24, 0x00}, 11), 0, fileOrder,
       GL_BGR},
      {"run-length 32-bit in file order, every option",
       plain({10, 32, 0x28}, 12), 0, fileOrderAndAll, GL_BGRA},
      {"run-length colour-mapped, 8-bit indices, 16-bit entries, in file "
       "order",
       mapped({{9, 8, 0x00}, 0, 6, 16}), 0, fileOrderAndMaps, GL_BGR},
      {"raw 16-bit true colour in file order, every option",
       plain({2, 16, 0x20}, 13), 0, fileOrderAndAll, GL_BGR},
      {"run-length 8-bit greyscale, every option", plain({11, 8, 0x00}, 14),
       LOAD_GREY_AS_LUMINANCE, fileOrderAndAll, GL_LUMINANCE},
  };
}

std::vector<TargaDecodeOptions> everyOptionCombination() {
  std::vector<TargaDecodeOptions> combinations;
  // Sixteen sets from four bits. alphaAsDeclared and fourChannels are not varied here and keep
  // their defaults.
  for (int bits = 0; bits < 16; ++bits) {
    TargaDecodeOptions options;
    options.honourOrigin = bits & 1;
    options.expandColourMaps = bits & 2;
    options.expandSixteenBit = bits & 4;
    options.fileChannelOrder = bits & 8;
    combinations.push_back(options);
  }
  return combinations;
}
