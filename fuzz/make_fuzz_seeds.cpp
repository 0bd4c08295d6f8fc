// Writes the fuzzer's seed corpus into the directory given as the argument:
// one small file of every kind the loader reads, a few it refuses, and every
// file of the malformed-file test's table.

#include <cstdio>
#include <string>

#include "malformed_files.h"
#include "tga_writer.h"

namespace {

// `count` pixels of `bytesPerPixel` bytes with a few repeats, so that
// run-length encoding yields run packets and raw packets.
Bytes somePixels(int count, int bytesPerPixel) {
  Bytes pixels;
  for (int i = 0; i < count; ++i) {
    for (int b = 0; b < bytesPerPixel; ++b)
      pixels.push_back(static_cast<std::uint8_t>((i / 3) * 40 + b * 7));
  }
  return pixels;
}

TgaFile image(std::uint8_t type, std::uint8_t depth, bool runLength) {
  constexpr int width = 5;
  constexpr int height = 3;
  TgaFile file;
  file.imageType = type;
  file.pixelDepth = depth;
  file.width = width;
  file.height = height;
  const int bytesPerPixel = depth / 8;
  const Bytes pixels = somePixels(width * height, bytesPerPixel);
  file.pixelData = runLength ? encodeRle(pixels, bytesPerPixel, width) : pixels;
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];

  TgaFile withId = image(2, 24, false);
  withId.id = {'s', 'e', 'e', 'd'};
  TgaFile mapped = image(1, 8, false);
  mapped.colorMapType = 1;
  mapped.colorMapLength = 2;
  mapped.colorMapEntrySize = 24;
  mapped.colorMap = Bytes(6, 0x80);
  TgaFile truncated = image(10, 32, true);
  truncated.pixelData.resize(truncated.pixelData.size() / 2);

  const struct {
    const char* name;
    TgaFile file;
  } seeds[] = {
      {"raw24", image(2, 24, false)},  {"raw32", image(2, 32, false)},
      {"rle24", image(10, 24, true)},  {"rle32", image(10, 32, true)},
      {"grey8", image(3, 8, false)},   {"grey_rle8", image(11, 8, true)},
      {"grey16", image(3, 16, false)}, {"with_id", withId},
      {"colour_mapped", mapped},       {"rle32_truncated", truncated},
      {"raw16", image(2, 16, false)},
  };
  for (const auto& seed : seeds) {
    if (!writeBytes(dir + "/" + seed.name + ".tga", tgaBytes(seed.file))) {
      std::fprintf(stderr, "cannot write %s/%s.tga\n", dir.c_str(), seed.name);
      return 1;
    }
  }

  // A header that claims a large image and an ID field longer than the rest
  // of the file: the file ends before its pixel data could begin.
  TgaFile claim = image(2, 32, false);
  claim.width = 8192;
  claim.height = 4096;
  claim.id = Bytes(255, 'i');
  claim.pixelData.clear();
  Bytes claimBytes = tgaBytes(claim);
  claimBytes.resize(18 + 10);
  if (!writeBytes(dir + "/id_past_end.tga", claimBytes)) {
    std::fprintf(stderr, "cannot write %s/id_past_end.tga\n", dir.c_str());
    return 1;
  }

  int index = 0;
  for (const MalformedFile& file : malformedFiles()) {
    const std::string path =
        dir + "/malformed" + std::to_string(index++) + ".tga";
    if (!writeBytes(path, file.bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
