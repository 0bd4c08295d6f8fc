// texture-demo: two tumbling cubes with a TGA image on every face.
// Escape quits, Up switches to full screen, Down back to the window.

#include <GL/freeglut.h>

#include "texture_demo.h"

int main(int argc, char** argv) {
  openDemoWindow(argc, argv);

  initRenderState();
  initTextures();

  glutDisplayFunc(displayFrame);
  glutReshapeFunc(reshapeWindow);
  glutKeyboardFunc(handleKey);
  glutSpecialFunc(handleSpecialKey);
  glutIdleFunc(displayFrame);
  glutMainLoop();
  return 0;
}
