// The benchmark's input files. The skyline picture has the mix a real one
// has: a sky of smooth rows and a flat sun and house fronts that encode as
// long runs, and noisy ground that encodes as raw packets. The large
// synthetic files are random pixels (raw) or random packets of random
// length (run-length); the photograph is ImageMagick's built-in logo,
// scaled up and written run-length encoded.

#include "bench_images.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tga_writer.h"

namespace {

constexpr int bigSide = 4096;
constexpr int textureSide = 256;

std::string folder;
std::vector<BenchImage> comparison;
std::vector<std::string> written;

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

bool writeTga(const BenchImage& image, const Bytes& pixelData) {
  TgaFile file;
  file.imageType = image.runLength ? 10 : 2;
  file.width = static_cast<std::uint16_t>(image.width);
  file.height = static_cast<std::uint16_t>(image.height);
  file.pixelDepth = static_cast<std::uint8_t>(image.bytesPerPixel * 8);
  // Top-left origin (bit 5), so readers that honour it keep the row order;
  // a 32-bit pixel has 8 alpha bits.
  file.imageDescriptor = image.bytesPerPixel == 4 ? 0x28 : 0x20;
  file.pixelData = pixelData;
  if (!writeBytes(image.path(), tgaBytes(file))) return false;
  written.push_back(image.path());
  return true;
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

// ImageMagick's logo, scaled up: true colour, run-length encoded.
bool writePhoto(const BenchImage& image) {
  const std::string command =
      "convert logo: -resize " + std::to_string(image.width) + "x" +
      std::to_string(image.height) + "! -type TrueColor -compress RLE '" +
      image.path() + "' 2>/dev/null";
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    std::printf("convert (ImageMagick) is missing: %s skipped\n", image.name);
    return false;
  }
  written.push_back(image.path());
  if (std::system(command.c_str()) != 0) {
    std::printf("convert failed: %s skipped\n", image.name);
    return false;
  }
  return true;
}

}  // namespace

std::string BenchImage::path() const { return folder + "/" + name; }

std::int64_t fileBytes(const BenchImage& image) {
  struct stat status {};
  if (stat(image.path().c_str(), &status) != 0) return -1;
  return status.st_size;
}

bool writeBenchImages() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/tgaload-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  folder = pattern;

  if (!writePicture(raw24Image) || !writePicture(rle32Image)) return false;
  const BenchImage random[] = {
      {"random_raw24.tga", bigSide, bigSide, 3, false},
      {"random_raw32.tga", bigSide, bigSide, 4, false},
      {"random_rle24.tga", bigSide, bigSide, 3, true},
      {"random_rle32.tga", bigSide, bigSide, 4, true},
  };
  for (const BenchImage& image : random) {
    if (!writeRandom(image)) return false;
    comparison.push_back(image);
  }
  const BenchImage photo{"photo_rle24.tga", bigSide, bigSide * 3 / 4, 3, true};
  if (writePhoto(photo)) comparison.push_back(photo);
  const BenchImage texture{"texture_raw24.tga", textureSide, textureSide, 3,
                           false};
  if (!writePicture(texture)) return false;
  comparison.push_back(texture);

  std::printf("Input files in %s:\n", folder.c_str());
  for (const BenchImage* image : {&raw24Image, &rle32Image}) {
    std::printf("  %-20s %5d x %-5d %10lld bytes, %10lld decoded\n",
                image->name, image->width, image->height,
                static_cast<long long>(fileBytes(*image)),
                static_cast<long long>(image->decodedBytes()));
  }
  for (const BenchImage& image : comparison) {
    std::printf("  %-20s %5d x %-5d %10lld bytes, %10lld decoded\n", image.name,
                image.width, image.height,
                static_cast<long long>(fileBytes(image)),
                static_cast<long long>(image.decodedBytes()));
  }
  return true;
}

const std::vector<BenchImage>& comparisonImages() { return comparison; }

void removeBenchImages() {
  for (const std::string& path : written) std::remove(path.c_str());
  if (!folder.empty()) rmdir(folder.c_str());
}
