// Drawing a frame: the projection that follows the window, the two cubes and
// the animation of their angles.

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "texture_demo.h"

std::uint32_t textureNames[2] = {0, 0};
float angleX = 0.0f;
float angleY = 0.0f;
float angleZ = 0.0f;
float aspectRatio = 0.0f;

namespace {

constexpr double fieldOfViewY = 80.0;
constexpr double nearPlane = 1.0;
constexpr double farPlane = 200.0;

constexpr float cubeDistance = -5.0f;  // both centres, in front of the eye
constexpr float leftCubeX = -3.0f;
constexpr float rightCubeX = 3.0f;

constexpr float stepX = 0.3f;
constexpr float stepY = 0.2f;
constexpr float stepZ = 0.4f;
constexpr float fullTurn = 360.0f;

struct CubeVertex {
  float s, t;
  float x, y, z;
};

// Four corners per face, counter-clockwise seen from outside, each face
// with (0, 0) at its lower left as seen from outside.
constexpr CubeVertex cubeVertices[24] = {
    // front (z = 1)
    {0, 0, -1, -1, 1},
    {1, 0, 1, -1, 1},
    {1, 1, 1, 1, 1},
    {0, 1, -1, 1, 1},
    // back (z = -1)
    {1, 0, -1, -1, -1},
    {1, 1, -1, 1, -1},
    {0, 1, 1, 1, -1},
    {0, 0, 1, -1, -1},
    // top (y = 1)
    {0, 1, -1, 1, -1},
    {0, 0, -1, 1, 1},
    {1, 0, 1, 1, 1},
    {1, 1, 1, 1, -1},
    // bottom (y = -1)
    {1, 1, -1, -1, -1},
    {0, 1, 1, -1, -1},
    {0, 0, 1, -1, 1},
    {1, 0, -1, -1, 1},
    // right (x = 1)
    {1, 0, 1, -1, -1},
    {1, 1, 1, 1, -1},
    {0, 1, 1, 1, 1},
    {0, 0, 1, -1, 1},
    // left (x = -1)
    {0, 0, -1, -1, -1},
    {1, 0, -1, -1, 1},
    {1, 1, -1, 1, 1},
    {0, 1, -1, 1, -1},
};

// One step of an angle, brought back into [0, 360) once it reaches a full
// turn, so that single precision never stalls it.
float advanceAngle(float angle, float step) {
  float next = angle + step;
  if (next >= fullTurn) next -= fullTurn;
  return next;
}

void drawCubeAt(float x, std::uint32_t texture) {
  glPushMatrix();
  glTranslatef(x, 0.0f, cubeDistance);
  glRotatef(angleX, 1.0f, 0.0f, 0.0f);
  glRotatef(angleY, 0.0f, 1.0f, 0.0f);
  glRotatef(angleZ, 0.0f, 0.0f, 1.0f);
  drawTexturedCube(texture);
  glPopMatrix();
}

}  // namespace

void reshapeWindow(int width, int height) {
  if (height == 0) height = 1;
  aspectRatio = static_cast<float>(width) / static_cast<float>(height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  gluPerspective(fieldOfViewY, aspectRatio, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void displayFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  drawCubeAt(leftCubeX, textureNames[0]);
  drawCubeAt(rightCubeX, textureNames[1]);
  angleX = advanceAngle(angleX, stepX);
  angleY = advanceAngle(angleY, stepY);
  angleZ = advanceAngle(angleZ, stepZ);
  glutSwapBuffers();
}

void drawTexturedCube(std::uint32_t texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  for (const CubeVertex& v : cubeVertices) {
    glTexCoord2f(v.s, v.t);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
}
