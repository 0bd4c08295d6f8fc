// The window, the render state set once at start-up, and the two keyboard
// callbacks.

#include <GL/freeglut.h>

#include <cstdlib>

#include "texture_demo.h"

namespace {

constexpr unsigned char escapeKey = 27;

// How long the window system is given to leave full screen before the
// window is put back in place.
constexpr unsigned int settleMilliseconds = 100;

void placeWindow(int) {
  if (glutGet(GLUT_FULL_SCREEN)) return;  // Up came in the meantime
  glutPositionWindow(windowX, windowY);
  glutReshapeWindow(windowWidth, windowHeight);
}

// Back from full screen to the window that start-up asked for. Leaving full
// screen brings back the size the window had before, and only in GLUT's
// next round of window work (or the window manager's reply), so position
// and size are set a moment later, over whatever that restored.
void restoreWindow() {
  if (glutGet(GLUT_FULL_SCREEN)) {
    glutLeaveFullScreen();
    glutTimerFunc(settleMilliseconds, placeWindow, 0);
  } else {
    placeWindow(0);
  }
}

}  // namespace

void openDemoWindow(int& argc, char** argv) {
  glutInit(&argc, argv);
  // Set after glutInit, so they override any geometry option it was given.
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowPosition(windowX, windowY);
  glutInitWindowSize(windowWidth, windowHeight);
  glutCreateWindow(windowTitle);
}

void initRenderState() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_CULL_FACE);
}

void handleKey(unsigned char key, int, int) {
  if (key == escapeKey) std::exit(0);
}

void handleSpecialKey(int key, int, int) {
  if (key == GLUT_KEY_UP) {
    glutFullScreen();
  } else if (key == GLUT_KEY_DOWN) {
    restoreWindow();
  }
}
