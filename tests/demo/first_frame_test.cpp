// The first frame, pixel by pixel, against the scene worked out by hand:
// every window pixel is traced from the eye through the projection
// (80 degrees, aspect 1.4, near 1) to the faces of the two unturned cubes
// that face the eye. The left cube's front face spans x in [-4, -2] and y in
// [-1, 1] at z = -4, its right face x = -2 for z in [-6, -4]; the right cube
// mirrors it. A pixel that reaches no such face must be black; one that does
// must show the quadrant of its cube's image at that texture coordinate. Any
// other face drawn, a flipped or mirrored image, or the images swapped shows
// up as pixels of the wrong colour.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "demo_window_session.h"

namespace {

constexpr int width = 700;
constexpr int height = 500;
constexpr double pi = 3.14159265358979323846;
constexpr int margin = 4;      // pixels kept clear of every edge
constexpr int tolerance = 24;  // per channel: 4-bit textures, filtering

enum Face { none, front, side };

struct Hit {
  int cube = -1;  // 0 left, 1 right, -1 background
  Face face = none;
  float s = 0, t = 0;

  int quadrant() const { return (t < 0.5f ? 0 : 2) + (s < 0.5f ? 0 : 1); }
  // Pixels with the same key must look alike.
  int key() const {
    return cube < 0 ? -1 : cube * 8 + (face == side ? 4 : 0) + quadrant();
  }
};

bool within(double value, double low, double high) {
  return value >= low && value <= high;
}

// Traces the ray through the centre of window pixel (x, y), y from the
// bottom, to the front face and the inward side face of each cube.
Hit trace(double x, double y) {
  const double focal = 1.0 / std::tan(40.0 * pi / 180.0);
  const double aspect = static_cast<float>(width) / height;
  const double dx = (2.0 * x / width - 1.0) * aspect / focal;
  const double dy = (2.0 * y / height - 1.0) / focal;
  for (int cube = 0; cube < 2; ++cube) {
    const double centreX = cube == 0 ? -3.0 : 3.0;
    // Front face, z = -4, at ray distance 4.
    const double fx = 4.0 * dx - centreX;
    const double fy = 4.0 * dy;
    if (within(fx, -1, 1) && within(fy, -1, 1))
      return {cube, front, static_cast<float>((fx + 1) / 2),
              static_cast<float>((fy + 1) / 2)};
    // The side toward the middle: x = -2 for the left cube, 2 for the right.
    const double planeX = cube == 0 ? -2.0 : 2.0;
    if (planeX * dx <= 0) continue;
    const double k = planeX / dx;
    const double localZ = -k + 5.0;
    const double localY = k * dy;
    if (within(localZ, -1, 1) && within(localY, -1, 1)) {
      // The left cube's right face: s grows toward -z; the right cube's
      // left face: s grows toward +z.
      const double s = cube == 0 ? (1 - localZ) / 2 : (localZ + 1) / 2;
      return {cube, side, static_cast<float>(s),
              static_cast<float>((localY + 1) / 2)};
    }
  }
  return {};
}

std::string regionName(const Hit& hit) {
  if (hit.cube < 0) return "background";
  static const char* quadrants[] = {"lower left", "lower right", "upper left",
                                    "upper right"};
  return std::string(hit.cube == 0 ? "left" : "right") + " cube, " +
         (hit.face == front ? "front face, " : "side face, ") +
         quadrants[hit.quadrant()] + " quadrant";
}

Rgb expectedColour(const Hit& hit) {
  if (hit.cube < 0) return {0, 0, 0};
  return quadrantColour(hit.cube == 0 ? firstImage : secondImage, hit.s, hit.t);
}

bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

struct RegionTally {
  std::string name;
  int checked = 0;
  int wrong = 0;
  std::string example;
};

TEST(FirstFrame, ShowsEachFrontFaceSquarelyAndTheInwardSideAtASlant) {
  ASSERT_TRUE(displayNamed()) << "needs an X display: DISPLAY is not set";
  const FramePixels& frame = firstFrame();
  ASSERT_EQ(frame.width, width);
  ASSERT_EQ(frame.height, height);

  // Regions by key + 1: the background, then 2 cubes x 2 faces x 4
  // quadrants.
  RegionTally tallies[17];
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      const Hit hit = trace(x + 0.5, y + 0.5);
      bool clear = true;
      for (int oy = -margin; oy <= margin && clear; oy += margin)
        for (int ox = -margin; ox <= margin && clear; ox += margin)
          clear = trace(x + 0.5 + ox, y + 0.5 + oy).key() == hit.key();
      if (!clear) continue;
      RegionTally& tally = tallies[hit.key() + 1];
      tally.name = regionName(hit);
      ++tally.checked;
      const Rgb want = expectedColour(hit);
      const Rgb got = frame.at(x, y);
      if (!near(got, want) && tally.wrong++ == 0) {
        tally.example = "at (" + std::to_string(x) + ", " + std::to_string(y) +
                        ") from the lower left: got (" + std::to_string(got.r) +
                        ", " + std::to_string(got.g) + ", " +
                        std::to_string(got.b) + "), expected (" +
                        std::to_string(want.r) + ", " + std::to_string(want.g) +
                        ", " + std::to_string(want.b) + ")";
      }
    }
  }
  for (const RegionTally& tally : tallies) {
    EXPECT_GE(tally.checked, 20) << "too few pixels checked in " << tally.name;
    EXPECT_EQ(tally.wrong, 0)
        << tally.name << ": " << tally.wrong << " of " << tally.checked
        << " pixels wrong, first " << tally.example;
  }
}

}  // namespace
