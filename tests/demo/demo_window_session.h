// One real GLUT window per test process, set up the way texture-demo sets up
// its own: the window request, initRenderState and initTextures, with two
// fixture images of four coloured quadrants in a fresh working directory.
// Then reshapeWindow and displayFrame draw the first frame, and its pixels
// are read back from the window once it has been swapped there.

#ifndef TGALOAD_TESTS_DEMO_DEMO_WINDOW_SESSION_H
#define TGALOAD_TESTS_DEMO_DEMO_WINDOW_SESSION_H

#include <cstdint>
#include <vector>

struct Rgb {
  int r, g, b;
};

// An image of four quadrants, named as the picture is seen: texture
// coordinate (0, 0) is in the lower left one.
struct QuadrantImage {
  Rgb lowerLeft, lowerRight, upperLeft, upperRight;
};

// "Orvane1.tga": 24-bit, uncompressed, 50 x 40 (rows of 150 bytes).
constexpr QuadrantImage firstImage = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// "vozevi2.tga": 32-bit, run-length encoded, 30 x 22.
constexpr QuadrantImage secondImage = {
    {0, 255, 255}, {255, 0, 255}, {255, 136, 0}, {136, 0, 255}};

// The colour at texture coordinate (s, t).
Rgb quadrantColour(const QuadrantImage& image, float s, float t);

struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // bottom row first, as glReadPixels gives

  Rgb at(int x, int y) const;  // x from the left, y from the bottom
};

// The window is opened and the first frame drawn on the first call; later
// calls return the same frame. Fails the process when no X display can be
// opened, as GLUT does.
const FramePixels& firstFrame();

// True when DISPLAY names an X display.
bool displayNamed();

#endif  // TGALOAD_TESTS_DEMO_DEMO_WINDOW_SESSION_H
