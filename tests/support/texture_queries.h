// What OpenGL holds in the texture bound to GL_TEXTURE_2D, read back through
// queries: level parameters, level count and texels.

#ifndef TGALOAD_TESTS_TEXTURE_QUERIES_H
#define TGALOAD_TESTS_TEXTURE_QUERIES_H

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

#include "tga_writer.h"

// True when the current context is core-like (a core profile, or
// forward-compatible from OpenGL 3.0 on), where the loader stores greyscale
// as GL_R8 or GL_RG8 and reads it through the swizzle.
bool coreLikeContext();

// GL_TEXTURE_SWIZZLE_RGBA of the bound texture.
std::array<GLint, 4> textureSwizzle();

// The swizzles the loader sets in a core profile.
constexpr std::array<GLint, 4> identitySwizzle = {GL_RED, GL_GREEN, GL_BLUE,
                                                  GL_ALPHA};
constexpr std::array<GLint, 4> luminanceSwizzle = {GL_RED, GL_RED, GL_RED,
                                                   GL_ONE};
constexpr std::array<GLint, 4> alphaSwizzle = {GL_ZERO, GL_ZERO, GL_ZERO,
                                               GL_RED};
constexpr std::array<GLint, 4> luminanceAlphaSwizzle = {GL_RED, GL_RED, GL_RED,
                                                        GL_GREEN};

// glGetTexLevelParameteriv of the bound texture.
GLint levelParameter(GLint level, GLenum name);

// Levels defined from level 0 on, up to the first with width 0.
int definedLevels();

// Level `level` read back with glGetTexImage as unsigned bytes in `format`
// (GL_RGB, GL_BGR, GL_RGBA, GL_BGRA, GL_LUMINANCE_ALPHA, GL_RG: 3, 4 or 2
// bytes a texel; any other format, such as GL_LUMINANCE, GL_ALPHA or GL_RED,
// 1), rows tightly packed: GL_PACK_ALIGNMENT must be 1 (the loader tests'
// main sets it).
Bytes readTexels(GLint level, GLenum format);

// Generates a texture, binds it and puts a 1 x 1 GL_RGB8 marker at level 0,
// so a test can tell whether a call touched the bound texture.
GLuint bindMarkerTexture();

// True while the bound texture still holds the marker alone.
bool holdsMarker();

#endif  // TGALOAD_TESTS_TEXTURE_QUERIES_H
