// The texture demo: one GLUT window showing two tumbling cubes, the left one
// covered with "Orvane1.tga" and the right one with "vozevi2.tga".
//
// main (main.cpp) requests and creates the window, then calls
// initRenderState and initTextures, registers the callbacks below and hands
// control to GLUT. The functions and the module state are declared here so
// that the tests can drive them in a window of their own.

#ifndef TGALOAD_DEMO_TEXTURE_DEMO_H
#define TGALOAD_DEMO_TEXTURE_DEMO_H

#include <cstdint>

// The window the demo asks for, and the one the Down arrow restores.
constexpr int windowX = 0;
constexpr int windowY = 0;
constexpr int windowWidth = 700;
constexpr int windowHeight = 500;
constexpr const char* windowTitle = "Orvane - Teste com Texturas.";

// ---------------------------------------------------------------------------
// Render state and keys (window_input.cpp)

// Hands the command line to GLUT, which takes out the options it knows, and
// creates the window: RGB, double-buffered, with a depth buffer, titled
// windowTitle, at (windowX, windowY) with windowWidth x windowHeight pixels
// whatever geometry options it was given. Its context becomes current.
void openDemoWindow(int& argc, char** argv);

// Smooth shading, a black clear colour, colour material on the front faces
// and back-face culling. Needs the window's context current.
void initRenderState();

// Keyboard callback: Escape (27) ends the program with exit(0); every other
// character is ignored, as is the mouse position.
void handleKey(unsigned char key, int x, int y);

// Special-key callback: Up switches the window to full screen, Down leaves
// full screen and puts the window back at (0, 0) with 700 x 500 pixels;
// every other key is ignored.
void handleSpecialKey(int key, int x, int y);

// ---------------------------------------------------------------------------
// Frames and projection (frame_rendering.cpp)

// The texture names of the left and the right cube (set by initTextures).
extern std::uint32_t textureNames[2];
// Rotation of both cubes about their x, y and z axes, in degrees, each kept
// in [0, 360).
extern float angleX;
extern float angleY;
extern float angleZ;
// Window width over height as of the last reshape.
extern float aspectRatio;

// Reshape callback: viewport over the whole window (a height of 0 counts as
// 1) and an 80-degree perspective; leaves the modelview matrix current and
// reset.
void reshapeWindow(int width, int height);

// Display and idle callback: clears, draws both cubes with the current
// angles, advances the angles by 0.3, 0.2 and 0.4 degrees and swaps buffers.
void displayFrame();

// Draws the 2 x 2 x 2 cube around the modelview origin with `texture` bound,
// every face wound counter-clockwise seen from outside and carrying the whole
// image unmirrored.
void drawTexturedCube(std::uint32_t texture);

// ---------------------------------------------------------------------------
// Textures (demo_textures.cpp)

// Enables 2D texturing, sets byte-aligned unpacking and loads "Orvane1.tga"
// into texture 1001 and "vozevi2.tga" into texture 1002 (4-bit internal
// formats, mipmapped). A file that cannot be loaded is reported on standard
// output by the loader, and its cube is drawn plain white.
void initTextures();

#endif  // TGALOAD_DEMO_TEXTURE_DEMO_H
