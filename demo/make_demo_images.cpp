// make-demo-images: draws the demo's two pictures and writes them as
// OUTDIR/Orvane1.tga (a sunset over the sea, 24-bit, uncompressed) and
// OUTDIR/vozevi2.tga (a tiled mosaic, 32-bit, run-length encoded).
//
// Both are stored bottom row first, the usual TGA origin, which the cube
// puts at the bottom of each face. Each shows which way is up and which is
// right: the sunset has its sky on top, the sun on the left, hills and a
// crescent moon on the right; the mosaic has a gold band along the top and a
// red tile with a white arrow pointing up in its top-right corner.
//
// Usage: make-demo-images OUTDIR

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tga_writer.h"

namespace {

struct Colour {
  float r, g, b;  // 0 to 255
};

constexpr int sunsetSide = 256;
constexpr int mosaicWidth = 250;  // not a multiple of 4
constexpr int mosaicHeight = 250;
constexpr int tileSide = 25;
constexpr int groutWidth = 3;

// Image descriptors: bottom-left origin, and 8 alpha bits for 32-bit pixels.
constexpr std::uint8_t descriptorRgb = 0x00;
constexpr std::uint8_t descriptorRgba = 0x08;

Colour mix(Colour a, Colour b, float amount) {
  return {a.r + (b.r - a.r) * amount, a.g + (b.g - a.g) * amount,
          a.b + (b.b - a.b) * amount};
}

float clamp01(float value) {
  return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

float smoothStep(float edge0, float edge1, float value) {
  const float t = clamp01((value - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

std::uint8_t toByte(float value) {
  const float clamped = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
  return static_cast<std::uint8_t>(std::lround(clamped));
}

// A repeatable pseudo-random number in [0, 1) for a grid cell.
float cellNoise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

// ---------------------------------------------------------------------------
// The sunset. u runs left to right and v bottom to top, both 0 to 1.

constexpr float horizon = 0.36f;
constexpr float sunU = 0.30f;
constexpr float sunV = 0.42f;
constexpr float sunRadius = 0.12f;
constexpr float moonU = 0.85f;
constexpr float moonV = 0.85f;
constexpr float moonRadius = 0.07f;

float hillTop(float u) {
  const float rise = smoothStep(0.48f, 1.0f, u);
  return horizon + rise * (0.16f + 0.035f * std::sin(u * 31.0f) +
                           0.02f * std::sin(u * 83.0f));
}

Colour skyColour(float u, float v) {
  const Colour glow{255, 176, 72};
  const Colour rose{226, 92, 120};
  const Colour night{28, 20, 78};
  const float height = (v - horizon) / (1.0f - horizon);
  Colour sky = height < 0.35f ? mix(glow, rose, height / 0.35f)
                              : mix(rose, night, (height - 0.35f) / 0.65f);
  // The sun's halo, then the sun.
  const float du = (u - sunU) * 1.0f;
  const float dv = v - sunV;
  const float distance = std::sqrt(du * du + dv * dv);
  sky = mix(sky, Colour{255, 214, 130},
            0.55f * clamp01(1.0f - (distance - sunRadius) / 0.22f));
  if (distance < sunRadius) sky = Colour{255, 240, 170};
  // A crescent moon: a disc less a disc shifted toward the lower left.
  const float mu = u - moonU;
  const float mv = v - moonV;
  const float su = mu + 0.035f;
  const float sv = mv + 0.02f;
  if (mu * mu + mv * mv < moonRadius * moonRadius &&
      su * su + sv * sv >= moonRadius * moonRadius)
    sky = Colour{246, 244, 255};
  // A few stars in the upper sky.
  const int cellU = static_cast<int>(u * 40.0f);
  const int cellV = static_cast<int>(v * 40.0f);
  if (height > 0.55f && cellNoise(cellU, cellV) > 0.93f) {
    const float cu = (static_cast<float>(cellU) + 0.5f) / 40.0f - u;
    const float cv = (static_cast<float>(cellV) + 0.5f) / 40.0f - v;
    if (cu * cu + cv * cv < 0.004f * 0.004f * 2.0f)
      sky = mix(sky, Colour{255, 255, 235}, 0.9f);
  }
  return sky;
}

Colour seaColour(float u, float v) {
  const Colour deep{12, 22, 64};
  const Colour far{92, 60, 120};
  const float depth = v / horizon;
  Colour sea = mix(deep, far, depth * depth);
  // The sun's reflection: broken golden streaks, widest near the horizon.
  const float width = 0.04f + 0.10f * depth;
  const float across = std::fabs(u - sunU) / width;
  const float wave = std::sin(v * 190.0f + std::sin(u * 40.0f) * 2.0f);
  if (across < 1.0f && wave > 0.15f)
    sea = mix(sea, Colour{255, 200, 110},
              (1.0f - across) * (0.5f + 0.5f * depth));
  return sea;
}

Colour sunsetColour(float u, float v) {
  if (v < horizon) return seaColour(u, v);
  if (v < hillTop(u)) {
    // Hills in shadow, a little lighter at their feet.
    return mix(Colour{70, 34, 72}, Colour{40, 18, 48},
               (v - horizon) / (hillTop(u) - horizon + 0.001f));
  }
  return skyColour(u, v);
}

// 24-bit pixels in file order: blue, green, red; bottom row first.
Bytes sunsetPixels() {
  Bytes pixels;
  for (int y = 0; y < sunsetSide; ++y) {
    for (int x = 0; x < sunsetSide; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / sunsetSide;
      const float v = (static_cast<float>(y) + 0.5f) / sunsetSide;
      const Colour c = sunsetColour(u, v);
      pixels.push_back(toByte(c.b));
      pixels.push_back(toByte(c.g));
      pixels.push_back(toByte(c.r));
    }
  }
  return pixels;
}

// ---------------------------------------------------------------------------
// The mosaic: square tiles in coloured rings around the bottom-left corner,
// a gold top row and a red marker tile top right. x runs left to right and y
// bottom to top, in pixels.

constexpr Colour ringColours[] = {
    {32, 120, 136}, {236, 200, 120}, {196, 84, 52},
    {64, 160, 112}, {240, 236, 220}, {40, 72, 140},
};
constexpr int ringCount = sizeof(ringColours) / sizeof(ringColours[0]);
constexpr int tileColumns = mosaicWidth / tileSide;
constexpr int tileRows = mosaicHeight / tileSide;

Colour tileColour(int column, int row) {
  if (row == tileRows - 1 && column == tileColumns - 1)
    return Colour{220, 30, 40};
  if (row == tileRows - 1) return Colour{236, 180, 40};
  const float distance =
      std::sqrt(static_cast<float>(column * column + row * row));
  const int ring = static_cast<int>(distance / 1.5f) % ringCount;
  // Each tile a shade lighter or darker than its ring.
  const float shade = 0.85f + 0.3f * cellNoise(column, row);
  const Colour c = ringColours[ring];
  return {c.r * shade, c.g * shade, c.b * shade};
}

// The marker tile's arrow, pointing up, in tile pixels (0 to tileSide).
bool onUpArrow(int tx, int ty) {
  const int centre = tileSide / 2;
  const int offset = tx > centre ? tx - centre : centre - tx;
  const bool head = ty >= 13 && ty <= 21 && offset <= 21 - ty;
  const bool shaft = ty >= 5 && ty < 13 && offset <= 2;
  return head || shaft;
}

Colour mosaicColour(int x, int y) {
  const int column = x / tileSide;
  const int row = y / tileSide;
  const int tx = x % tileSide;
  const int ty = y % tileSide;
  if (tx < groutWidth || ty < groutWidth) return Colour{34, 30, 28};
  if (row == tileRows - 1 && column == tileColumns - 1 && onUpArrow(tx, ty))
    return Colour{255, 255, 255};
  Colour c = tileColour(column, row);
  // A bevel: the upper and left edges catch the light, the others do not.
  if (ty >= tileSide - 2 || tx < groutWidth + 2) {
    c = mix(c, Colour{255, 255, 255}, 0.25f);
  } else if (ty < groutWidth + 2 || tx >= tileSide - 2) {
    c = mix(c, Colour{0, 0, 0}, 0.25f);
  }
  return c;
}

// 32-bit pixels in file order: blue, green, red, alpha; bottom row first.
Bytes mosaicPixels() {
  Bytes pixels;
  for (int y = 0; y < mosaicHeight; ++y) {
    for (int x = 0; x < mosaicWidth; ++x) {
      const Colour c = mosaicColour(x, y);
      pixels.push_back(toByte(c.b));
      pixels.push_back(toByte(c.g));
      pixels.push_back(toByte(c.r));
      pixels.push_back(255);
    }
  }
  return pixels;
}

// The sunset as a file: type 2, true colour, uncompressed.
TgaFile sunset() {
  TgaFile file = tgaImage(2, sunsetSide, sunsetSide, 24, sunsetPixels());
  file.imageDescriptor = descriptorRgb;
  return file;
}

// The mosaic as a file: type 10, true colour, run-length encoded.
TgaFile mosaic() {
  TgaFile file = tgaImage(10, mosaicWidth, mosaicHeight, 32,
                          encodeRle(mosaicPixels(), 4, mosaicWidth));
  file.imageDescriptor = descriptorRgba;
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo-images OUTDIR\n");
    return 2;
  }
  const std::string directory = argv[1];
  struct Output {
    const char* name;
    TgaFile (*image)();
  };
  constexpr Output outputs[] = {{"Orvane1.tga", sunset},
                                {"vozevi2.tga", mosaic}};
  for (const auto& [name, image] : outputs) {
    if (!writeBytes(directory + "/" + name, tgaBytes(image()))) {
      std::fprintf(stderr, "make-demo-images: cannot write %s/%s\n",
                   directory.c_str(), name);
      return 1;
    }
  }
  return 0;
}
