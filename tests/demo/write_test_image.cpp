// write-test-image: writes one small TGA file for the program tests.
//
//   write-test-image PATH rgb RRGGBB    24-bit, uncompressed, one colour
//   write-test-image PATH rle RRGGBB    32-bit, run-length encoded, one colour
//   write-test-image PATH grey          8-bit greyscale (image type 3)
//
// An image of one colour looks the same on every face at every angle, so a
// test can judge a tumbling cube by the pixel at its centre.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tga_writer.h"

namespace {

constexpr int side = 30;  // rows of 90 bytes at 24 bits: not a multiple of 4

bool parseColour(const char* text, std::uint8_t rgb[3]) {
  const std::string hex = text;
  if (hex.size() != 6) return false;
  for (int i = 0; i < 3; ++i)
    rgb[i] = static_cast<std::uint8_t>(
        std::strtoul(hex.substr(i * 2, 2).c_str(), nullptr, 16));
  return true;
}

TgaFile colourImage(const std::uint8_t rgb[3], bool runLength) {
  const int bytesPerPixel = runLength ? 4 : 3;
  Bytes pixels;
  for (int i = 0; i < side * side; ++i) {
    pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
    if (runLength) pixels.push_back(255);
  }
  TgaFile file = runLength ? tgaImage(10, side, side, 32,
                                      encodeRle(pixels, bytesPerPixel, side))
                           : tgaImage(2, side, side, 24, pixels);
  file.imageDescriptor = runLength ? 8 : 0;  // the alpha bits at 32 bits
  return file;
}

TgaFile greyImage() {
  return tgaImage(3, side, side, 8, Bytes(side * side, 128));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 2 ? argv[2] : "";
  std::uint8_t rgb[3] = {0, 0, 0};
  TgaFile file;
  if (argc == 3 && kind == "grey") {
    file = greyImage();
  } else if (argc == 4 && (kind == "rgb" || kind == "rle") &&
             parseColour(argv[3], rgb)) {
    file = colourImage(rgb, kind == "rle");
  } else {
    std::fprintf(stderr,
                 "usage: write-test-image PATH rgb|rle RRGGBB\n"
                 "       write-test-image PATH grey\n");
    return 2;
  }
  if (!writeBytes(argv[1], tgaBytes(file))) {
    std::fprintf(stderr, "write-test-image: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
