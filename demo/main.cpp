// texture-demo: two tumbling cubes with a TGA image on every face.
// Escape quits, Up switches to full screen, Down back to the window.

#include <GL/glut.h>

#include "texture_demo.h"

int main(int argc, char** argv) {
  // GLUT takes its own options out of the command line; the position and
  // size set after it override any it was given.
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowPosition(windowX, windowY);
  glutInitWindowSize(windowWidth, windowHeight);
  glutCreateWindow(windowTitle);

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
