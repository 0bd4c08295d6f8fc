/*
 * Builds the one drawn frame that the tests share. A static in firstFrame runs the session once:
 * fixtures are written to a temporary directory, window and textures set up, one frame drawn and
 * then read back through X rather than GL. A step that fails ends the process through fail, so
 * later steps rely on earlier ones. The window and its GL context stay open for further drawing.
 */
#include "demo_window_session.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "texture_demo.h"
#include "tga_writer.h"

namespace {

constexpr int firstWidth = 50;
constexpr int firstHeight = 40;
constexpr int secondWidth = 30;
constexpr int secondHeight = 22;

// Pixels in file order (blue, green, red, then alpha when there are four
// bytes), bottom row first, the bottom-left origin of a TGA file.
Bytes quadrantPixels(const QuadrantImage& image, int width, int height,
                     int bytesPerPixel) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Sampling at pixel centres keeps the halves equal: at width 50, x = 24 gives 0.49 and x =
      // 25 gives 0.51, so no pixel falls on the 0.5 border.
      const Rgb c =
          quadrantColour(image, (x + 0.5f) / width, (y + 0.5f) / height);
      pixels.push_back(static_cast<std::uint8_t>(c.b));
      pixels.push_back(static_cast<std::uint8_t>(c.g));
      pixels.push_back(static_cast<std::uint8_t>(c.r));
      if (bytesPerPixel == 4) pixels.push_back(255);
    }
  }
  return pixels;
}

bool writeFixtureImages() {
  const TgaFile first =
      tgaImage(2, firstWidth, firstHeight, 24,
               quadrantPixels(firstImage, firstWidth, firstHeight, 3));
  TgaFile second = tgaImage(
      10, secondWidth, secondHeight, 32,
      encodeRle(quadrantPixels(secondImage, secondWidth, secondHeight, 4), 4,
                secondWidth));
  second.imageDescriptor = 8;  // eight bits of alpha

  return writeBytes("Orvane1.tga", tgaBytes(first)) &&
         writeBytes("vozevi2.tga", tgaBytes(second));
}

FramePixels readWindow();

bool exposed = false;

void noteExposure() { exposed = true; }

// Lets GLUT map the window and deliver its first expose event.
bool waitForExposure() {
  // This callback only sets a flag, so no frame is drawn before the displayFrame call that follows
  // the wait.
  glutDisplayFunc(noteExposure);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!exposed && std::chrono::steady_clock::now() < deadline) {
    glutMainLoopEvent();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return exposed;
}

void fail(const char* what) {
  std::fprintf(stderr, "demo window session: %s\n", what);
  std::exit(1);
}

FramePixels openWindowAndDrawFirstFrame() {
  if (!displayNamed()) fail("needs an X display: DISPLAY is not set");

  // The images are read from the working directory: give them a fresh one.
  char directory[] = "/tmp/texture-demo-test-XXXXXX";
  // mkdtemp replaces the X's in place, so directory then holds the name that rmdir needs.
  if (!mkdtemp(directory) || chdir(directory) != 0)
    fail("cannot make a working directory");
  if (!writeFixtureImages()) fail("cannot write the fixture images");

  int argc = 1;
  char name[] = "demo_window_test";
  char* argv[] = {name, nullptr};
  openDemoWindow(argc, argv);
  initRenderState();
  initTextures();

  // initTextures has read both files by now, and rmdir only takes an empty directory.
  std::remove("Orvane1.tga");
  std::remove("vozevi2.tga");
  if (chdir("/") != 0 || rmdir(directory) != 0)
    fail("cannot remove the working directory");

  if (!waitForExposure()) fail("the window was never shown");
  if (glutGet(GLUT_WINDOW_WIDTH) != windowWidth ||
      glutGet(GLUT_WINDOW_HEIGHT) != windowHeight)
    fail("the window is not 700 x 500");

  reshapeWindow(windowWidth, windowHeight);
  displayFrame();
  return readWindow();
}

// Scales one colour field of an X pixel to 0..255. With mask 0xF800 the shift is 11 and top is 31,
// so a field of 16 gives 16 * 255 / 31 = 131. A zero mask has no set bit for the loop to stop at,
// hence the early return.
int channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long top = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

// What the window shows once the frame has been swapped to it: its pixels
// as the X server holds them (the window's front buffer).
FramePixels readWindow() {
  glFinish();
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable window = glXGetCurrentDrawable();
  // glFinish waits for the GL commands and XSync for the X requests, so that the image shows the
  // finished frame.
  XSync(display, False);
  XImage* image = XGetImage(display, window, 0, 0, windowWidth, windowHeight,
                            AllPlanes, ZPixmap);
  if (!image) fail("cannot read the window's pixels");
  FramePixels frame;
  frame.width = windowWidth;
  frame.height = windowHeight;
  // X numbers rows from the top, FramePixels from the bottom.
  for (int y = windowHeight - 1; y >= 0; --y) {
    for (int x = 0; x < windowWidth; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      frame.rgb.push_back(
          static_cast<std::uint8_t>(channel(pixel, image->red_mask)));
      frame.rgb.push_back(
          static_cast<std::uint8_t>(channel(pixel, image->green_mask)));
      frame.rgb.push_back(
          static_cast<std::uint8_t>(channel(pixel, image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return frame;
}

}  // namespace

Rgb quadrantColour(const QuadrantImage& image, float s, float t) {
  if (t < 0.5f) return s < 0.5f ? image.lowerLeft : image.lowerRight;
  return s < 0.5f ? image.upperLeft : image.upperRight;
}

// Three bytes a pixel: at width 700, (2, 1) starts at (700 + 2) * 3 = 2106. Both coordinates must
// lie inside the frame.
Rgb FramePixels::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

const FramePixels& firstFrame() {
  static const FramePixels frame = openWindowAndDrawFirstFrame();
  return frame;
}

bool displayNamed() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}
