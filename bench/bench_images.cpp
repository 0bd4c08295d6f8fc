// A synthetic picture with the mix a real one has: a sky of smooth rows and
// a flat sun and house fronts that encode as long runs, and noisy ground
// that encodes as raw packets.

#include "bench_images.h"

#include <cstdio>

#include "tga_writer.h"

namespace {

struct Colour {
  std::uint8_t r, g, b, a;
};

// A small deterministic generator, so every run measures the same file.
std::uint32_t nextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

Colour pictureAt(int x, int y, std::uint32_t& noise) {
  const int horizon = benchSide / 2;
  const int sunX = benchSide * 3 / 4;
  const int sunY = benchSide / 5;
  const int sunRadius = benchSide / 12;
  const int dx = x - sunX;
  const int dy = y - sunY;
  if (dx * dx + dy * dy < sunRadius * sunRadius) return {255, 220, 90, 255};
  if (y < horizon) {
    // One colour per row: the sky brightens towards the horizon.
    const auto shade = static_cast<std::uint8_t>(90 + y * 120 / horizon);
    return {static_cast<std::uint8_t>(shade / 2), shade, 255, 255};
  }
  // Four house fronts with a grid of dark windows.
  const int house = x / (benchSide / 4);
  const int front = x % (benchSide / 4);
  if (y > horizon + 40 && y < horizon + 260 && front > 24 && front < 200) {
    const bool window = (front / 22) % 2 == 1 && ((y - horizon) / 30) % 2 == 1;
    if (window) return {30, 30, 50, 200};
    return {static_cast<std::uint8_t>(150 + house * 25), 90, 60, 255};
  }
  // Grass: every pixel a little different.
  const std::uint32_t grain = nextRandom(noise) % 24;
  return {static_cast<std::uint8_t>(40 + grain),
          static_cast<std::uint8_t>(120 + grain), 40, 255};
}

// The picture's pixels in file order: blue, green, red(, alpha).
Bytes picturePixels(int bytesPerPixel) {
  Bytes pixels;
  pixels.reserve(static_cast<std::size_t>(benchSide) * benchSide *
                 bytesPerPixel);
  std::uint32_t noise = 2463534242u;
  for (int y = 0; y < benchSide; ++y) {
    for (int x = 0; x < benchSide; ++x) {
      const Colour c = pictureAt(x, y, noise);
      pixels.push_back(c.b);
      pixels.push_back(c.g);
      pixels.push_back(c.r);
      if (bytesPerPixel == 4) pixels.push_back(c.a);
    }
  }
  return pixels;
}

bool writeImage(const BenchImage& image, bool runLength) {
  const int bytesPerPixel = image.bytesPerPixel;
  TgaFile file;
  file.imageType = runLength ? 10 : 2;
  file.width = benchSide;
  file.height = benchSide;
  file.pixelDepth = static_cast<std::uint8_t>(bytesPerPixel * 8);
  // Top-left origin (bit 5), so readers that honour it keep the row order;
  // a 32-bit pixel has 8 alpha bits.
  file.imageDescriptor = bytesPerPixel == 4 ? 0x28 : 0x20;
  const Bytes pixels = picturePixels(bytesPerPixel);
  file.pixelData =
      runLength ? encodeRle(pixels, bytesPerPixel, benchSide) : pixels;
  const Bytes bytes = tgaBytes(file);
  std::printf("%s: %zu bytes, %zu decoded\n", image.path, bytes.size(),
              pixels.size());
  return writeBytes(image.path, bytes);
}

}  // namespace

bool writeBenchImages() {
  return writeImage(raw24Image, false) && writeImage(rle32Image, true);
}

void removeBenchImages() {
  std::remove(raw24Image.path);
  std::remove(rle32Image.path);
}
