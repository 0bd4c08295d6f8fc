// The benchmark's input files. The skyline picture has the mix a real one
// has: a sky of smooth rows and a flat sun and house fronts that encode as
// long runs, and noisy ground that encodes as raw packets. The grid files
// are random pixels (raw) or random packets of random length (run-length);
// the photograph is ImageMagick's built-in logo, scaled up and written
// run-length encoded. Every file but the photograph has its origin at the
// top left.

#include "bench_images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tga_writer.h"

namespace {

constexpr int pictureSide = 1024;

std::string folder;
// The files written so far, in the order they were written.
std::vector<BenchImage> written;

struct Colour {
  std::uint8_t r, g, b, a;
};

// A small deterministic generator, so every run measures the same files.
std::uint32_t nextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

Colour pictureAt(int x, int y, int side, std::uint32_t& noise) {
  const int horizon = side / 2;
  const int sunX = side * 3 / 4;
  const int sunY = side / 5;
  const int sunRadius = side / 12;
  const int dx = x - sunX;
  const int dy = y - sunY;
  if (dx * dx + dy * dy < sunRadius * sunRadius) return {255, 220, 90, 255};
  if (y < horizon) {
    // One colour per row: the sky brightens towards the horizon.
    const auto shade = static_cast<std::uint8_t>(90 + y * 120 / horizon);
    return {static_cast<std::uint8_t>(shade / 2), shade, 255, 255};
  }
  // Four house fronts with a grid of dark windows.
  const int house = x / (side / 4);
  const int front = (x % (side / 4)) * 1024 / side;
  const int floor = (y - horizon) * 1024 / side;
  if (floor > 40 && floor < 260 && front > 24 && front < 200) {
    const bool window = (front / 22) % 2 == 1 && (floor / 30) % 2 == 1;
    if (window) return {30, 30, 50, 200};
    return {static_cast<std::uint8_t>(150 + house * 25), 90, 60, 255};
  }
  // Grass: every pixel a little different.
  const std::uint32_t grain = nextRandom(noise) % 24;
  return {static_cast<std::uint8_t>(40 + grain),
          static_cast<std::uint8_t>(120 + grain), 40, 255};
}

// The picture's pixels in file order: blue, green, red(, alpha).
Bytes picturePixels(int side, int bytesPerPixel) {
  Bytes pixels;
  pixels.reserve(static_cast<std::size_t>(side) * side * bytesPerPixel);
  std::uint32_t noise = 2463534242u;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const Colour c = pictureAt(x, y, side, noise);
      pixels.push_back(c.b);
      pixels.push_back(c.g);
      pixels.push_back(c.r);
      if (bytesPerPixel == 4) pixels.push_back(c.a);
    }
  }
  return pixels;
}

Bytes randomBytes(std::size_t count, std::uint32_t& state) {
  Bytes bytes(count);
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(nextRandom(state) >> 24);
  return bytes;
}

// Packets of 1 to 128 pixels, runs and raw packets alike, until the image is
// full (the last one cut to fit).
Bytes randomPackets(std::int64_t pixels, int bytesPerPixel) {
  std::uint32_t state = 88172645u;
  Bytes data;
  while (pixels > 0) {
    const std::uint32_t draw = nextRandom(state);
    const std::int64_t count =
        std::min<std::int64_t>(pixels, (draw >> 8) % 128 + 1);
    const bool run = draw & 1;
    data.push_back(static_cast<std::uint8_t>((run ? 0x80 : 0) | (count - 1)));
    const Bytes values = randomBytes(
        static_cast<std::size_t>((run ? 1 : count) * bytesPerPixel), state);
    data.insert(data.end(), values.begin(), values.end());
    pixels -= count;
  }
  return data;
}

bool writeTga(const BenchImage& image, Bytes pixelData) {
  TgaFile file = tgaImage(
      image.runLength ? 10 : 2, static_cast<std::uint16_t>(image.width),
      static_cast<std::uint16_t>(image.height),
      static_cast<std::uint8_t>(image.bytesPerPixel * 8), std::move(pixelData));
  // Top-left origin (bit 5), so readers that honour it keep the row order;
  // a 32-bit pixel has 8 alpha bits.
  file.imageDescriptor = image.bytesPerPixel == 4 ? 0x28 : 0x20;
  return writeBytes(image.path(), tgaBytes(file));
}

bool writePicture(const BenchImage& image) {
  const Bytes pixels = picturePixels(image.width, image.bytesPerPixel);
  return writeTga(image,
                  image.runLength
                      ? encodeRle(pixels, image.bytesPerPixel, image.width)
                      : pixels);
}

bool writeRandom(const BenchImage& image) {
  std::uint32_t state = 1234567u;
  const std::int64_t pixels = std::int64_t{image.width} * image.height;
  return writeTga(
      image,
      image.runLength
          ? randomPackets(pixels, image.bytesPerPixel)
          : randomBytes(static_cast<std::size_t>(image.decodedBytes()), state));
}

bool convertIsInstalled() {
  static const bool installed =
      std::system("command -v convert >/dev/null 2>&1") == 0;
  return installed;
}

// ImageMagick's logo, scaled up: true colour, run-length encoded.
bool writePhoto(const BenchImage& image) {
  const std::string command =
      "convert logo: -resize " + std::to_string(image.width) + "x" +
      std::to_string(image.height) + "! -type TrueColor -compress RLE '" +
      image.path() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::remove(image.path().c_str());
    std::fprintf(stderr, "convert failed: %s not written\n",
                 image.name.c_str());
    return false;
  }
  return true;
}

std::vector<BenchImage> makeComparison() {
  std::vector<BenchImage> images;
  for (const int side : gridSides) {
    for (const bool runLength : {false, true}) {
      for (const int bytesPerPixel : {3, 4})
        images.push_back(gridImage(side, bytesPerPixel, runLength));
    }
  }
  if (convertIsInstalled()) {
    images.push_back({"photo_rle24", 4096, 3072, 3, true, Content::photo});
  } else {
    std::printf("convert (ImageMagick) is missing: photo_rle24 left out\n");
  }
  return images;
}

}  // namespace

std::string BenchImage::path() const { return folder + "/" + name + ".tga"; }

BenchImage gridImage(int side, int bytesPerPixel, bool runLength) {
  const std::string name = std::string(runLength ? "rle" : "raw") +
                           std::to_string(bytesPerPixel * 8) + "_" +
                           std::to_string(side);
  return {name, side, side, bytesPerPixel, runLength, Content::random};
}

const std::vector<BenchImage>& comparisonImages() {
  static const std::vector<BenchImage> images = makeComparison();
  return images;
}

const BenchImage& skylineRaw24() {
  static const BenchImage image{
      "skyline_raw24", pictureSide, pictureSide, 3, false, Content::picture};
  return image;
}

const BenchImage& skylineRle32() {
  static const BenchImage image{
      "skyline_rle32", pictureSide, pictureSide, 4, true, Content::picture};
  return image;
}

std::int64_t fileBytes(const BenchImage& image) {
  struct stat status {};
  if (stat(image.path().c_str(), &status) != 0) return -1;
  return status.st_size;
}

bool createBenchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/tgaload-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  folder = pattern;
  return true;
}

bool isWritten(const BenchImage& image) {
  return std::any_of(
      written.begin(), written.end(),
      [&image](const BenchImage& file) { return file.name == image.name; });
}

bool ensureWritten(const BenchImage& image) {
  if (isWritten(image)) return true;
  bool done = false;
  switch (image.content) {
    case Content::random:
      done = writeRandom(image);
      break;
    case Content::picture:
      done = writePicture(image);
      break;
    case Content::photo:
      done = writePhoto(image);
      break;
  }
  if (!done) return false;
  written.push_back(image);
  return true;
}

void printBenchImages() {
  if (written.empty()) return;
  std::printf("\nInput files (in %s):\n", folder.c_str());
  std::vector<BenchImage> all = comparisonImages();
  all.push_back(skylineRaw24());
  all.push_back(skylineRle32());
  for (const BenchImage& image : all) {
    if (!isWritten(image)) continue;
    std::printf("  %-16s %5d x %-5d %10lld bytes, %10lld decoded\n",
                image.name.c_str(), image.width, image.height,
                static_cast<long long>(fileBytes(image)),
                static_cast<long long>(image.decodedBytes()));
  }
}

void removeBenchImages() {
  for (const BenchImage& image : written) std::remove(image.path().c_str());
  if (!folder.empty()) rmdir(folder.c_str());
}
