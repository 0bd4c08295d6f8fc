// Writes the fuzzer's seed corpus into the directory given as the argument:
// one small file of every kind the loader and the decoder's options read
// (true colour, greyscale, colour-mapped and 15/16-bit, raw and run-length,
// every origin), a few they refuse, and every file of the malformed-file
// test's table. Each is made by the shared TGA writer.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "extension_area.h"
#include "malformed_files.h"
#include "tga_writer.h"

namespace {

// The sides of every seed image: odd and unequal, so that a flip or a
// mirror that is off by one shows.
constexpr std::uint16_t width = 5;
constexpr std::uint16_t height = 3;

// Map entries of colour-mapped seeds; 16-bit indices count from entry 300,
// so that their high bytes matter.
constexpr std::uint16_t mapEntries = 6;
constexpr std::uint16_t firstEntryOf8BitIndices = 2;
constexpr std::uint16_t firstEntryOf16BitIndices = 300;

// The origin bits of the image descriptor, each combination but the
// bottom-left default, and the names they give a seed.
constexpr struct {
  std::uint8_t bits;
  const char* suffix;
} origins[] = {{0x10, "_right"}, {0x20, "_top"}, {0x30, "_top_right"}};

struct Seed {
  std::string name;
  Bytes bytes;
};

bool isRunLength(std::uint8_t imageType) { return imageType >= 9; }

// `count` pixels of `bytesPerPixel` bytes, in threes, so that run-length
// encoding yields run packets and raw packets.
Bytes somePixels(int count, int bytesPerPixel) {
  Bytes pixels;
  for (int i = 0; i < count; ++i) {
    for (int b = 0; b < bytesPerPixel; ++b)
      pixels.push_back(static_cast<std::uint8_t>((i / 3) * 40 + b * 7));
  }
  return pixels;
}

// A width x height image of the given type and depth, raw or run-length
// encoded as the type says.
TgaFile image(std::uint8_t imageType, std::uint8_t depth) {
  const int bytesPerPixel = (depth + 7) / 8;
  const Bytes pixels = somePixels(width * height, bytesPerPixel);
  return tgaImage(imageType, width, height, depth,
                  isRunLength(imageType)
                      ? encodeRle(pixels, bytesPerPixel, width)
                      : pixels);
}

// A colour-mapped image (type 1 or 9) of `indexBits`-bit indices, each in
// the map, into mapEntries entries of `entryBits` bits, all different.
TgaFile mapped(std::uint8_t imageType, std::uint8_t indexBits,
               std::uint8_t entryBits) {
  const int indexBytes = indexBits / 8;
  const std::uint16_t first =
      indexBytes == 2 ? firstEntryOf16BitIndices : firstEntryOf8BitIndices;
  Bytes indices;
  for (int i = 0; i < width * height; ++i) {
    const int index = first + (i / 3) % mapEntries;
    indices.push_back(static_cast<std::uint8_t>(index & 0xFF));
    if (indexBytes == 2)
      indices.push_back(static_cast<std::uint8_t>(index >> 8));
  }
  TgaFile file = tgaImage(
      imageType, width, height, indexBits,
      isRunLength(imageType) ? encodeRle(indices, indexBytes, width) : indices);
  file.colorMapType = 1;
  file.colorMapFirstEntry = first;
  file.colorMapLength = mapEntries;
  file.colorMapEntrySize = entryBits;
  const int entryBytes = (entryBits + 7) / 8;
  for (int i = 0; i < mapEntries * entryBytes; ++i)
    file.colorMap.push_back(static_cast<std::uint8_t>(i * 41 + 3));
  return file;
}

TgaFile withOrigin(TgaFile file, std::uint8_t bits) {
  file.imageDescriptor |= bits;
  return file;
}

// The files the loader reads, and their origin variants.
std::vector<Seed> readableSeeds() {
  TgaFile withId = image(2, 24);
  withId.id = {'s', 'e', 'e', 'd'};
  TgaFile rle32 = image(10, 32);
  rle32.imageDescriptor = 8;  // eight bits of alpha

  const std::pair<const char*, TgaFile> kinds[] = {
      {"raw24", image(2, 24)},  {"raw32", image(2, 32)},
      {"rle24", image(10, 24)}, {"rle32", rle32},
      {"grey8", image(3, 8)},   {"grey_rle8", image(11, 8)},
      {"grey16", image(3, 16)}, {"with_id", withId},
      {"raw15", image(2, 15)},  {"raw16", image(2, 16)},
      {"rle15", image(10, 15)}, {"rle16", image(10, 16)},
  };
  std::vector<Seed> seeds;
  for (const auto& [name, file] : kinds)
    seeds.push_back({name, tgaBytes(file)});

  for (std::uint8_t type : {1, 9}) {
    for (std::uint8_t indexBits : {8, 16}) {
      for (std::uint8_t entryBits : {15, 16, 24, 32}) {
        seeds.push_back({std::string(type == 1 ? "mapped" : "mapped_rle") +
                             "_i" + std::to_string(indexBits) + "_e" +
                             std::to_string(entryBits),
                         tgaBytes(mapped(type, indexBits, entryBits))});
      }
    }
  }

  const std::pair<const char*, TgaFile> oriented[] = {
      {"raw24", image(2, 24)},
      {"rle32", rle32},
      {"grey8", image(3, 8)},
      {"rle16", image(10, 16)},
      {"mapped_rle_i8_e24", mapped(9, 8, 24)},
  };
  for (const auto& [name, file] : oriented) {
    for (const auto& origin : origins)
      seeds.push_back({std::string(name) + origin.suffix,
                       tgaBytes(withOrigin(file, origin.bits))});
  }

  // TGA 2.0 files: an extension area of each AttributesType that matters
  // after pixels with an alpha channel or a top bit, and a footer alone.
  TgaFile alphaBit = image(10, 16);
  alphaBit.imageDescriptor = 1;
  const std::pair<const char*, TgaFile> declaring[] = {
      {"rle32", rle32},
      {"grey16", image(3, 16)},
      {"rle16", alphaBit},
      {"mapped_i8_e16", mapped(1, 8, 16)},
  };
  for (const auto& [name, file] : declaring) {
    for (const std::uint8_t attributesType : {0, 2, 3}) {
      ExtensionFields area = trueVisionSampleArea();
      area.attributesType = attributesType;
      seeds.push_back(
          {std::string(name) + "_attributes" + std::to_string(attributesType),
           withExtension(tgaBytes(file), area)});
    }
  }
  seeds.push_back({"footer_only", concat({tgaBytes(rle32), footer(0)})});
  return seeds;
}

// Files refused, beyond the malformed-file table.
std::vector<Seed> refusedSeeds() {
  TgaFile outsideMap = image(1, 8);
  outsideMap.colorMapType = 1;
  outsideMap.colorMapLength = 2;
  outsideMap.colorMapEntrySize = 24;
  outsideMap.colorMap = Bytes(6, 0x80);

  TgaFile truncated = image(10, 32);
  truncated.pixelData.resize(truncated.pixelData.size() / 2);

  // A header that claims a large image and an ID field longer than the rest
  // of the file: the file ends before its pixel data could begin.
  TgaFile claim = tgaImage(2, 8192, 4096, 32, {});
  claim.id = Bytes(255, 'i');

  return {{"mapped_index_outside", tgaBytes(outsideMap)},
          {"rle32_truncated", tgaBytes(truncated)},
          {"id_past_end", cut(tgaBytes(claim), 18 + 10)}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];

  std::vector<Seed> seeds = readableSeeds();
  for (Seed& seed : refusedSeeds()) seeds.push_back(std::move(seed));
  int index = 0;
  for (const MalformedFile& file : malformedFiles())
    seeds.push_back({"malformed" + std::to_string(index++), file.bytes});

  for (const Seed& seed : seeds) {
    const std::string path = dir + "/" + seed.name + ".tga";
    if (!writeBytes(path, seed.bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
