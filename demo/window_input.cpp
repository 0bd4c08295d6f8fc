// The render state set once at start-up, and the two keyboard callbacks.

#include <GL/freeglut.h>

#include <cstdlib>

#include "texture_demo.h"

namespace {

constexpr unsigned char escapeKey = 27;

// Back from full screen to the window that start-up asked for.
void restoreWindow() {
  glutLeaveFullScreen();
  glutPositionWindow(windowX, windowY);
  glutReshapeWindow(windowWidth, windowHeight);
}

}  // namespace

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
