/*
 * Reads back what OpenGL holds in the texture bound to GL_TEXTURE_2D; apart from the context
 * check, the functions depend on or change that binding. Sizes come from level queries, and
 * readTexels uses them to size its buffer before fetching.
 */
#include "texture_queries.h"

#include <cstdio>

namespace {

int components(GLenum format) {
  switch (format) {
    case GL_RGB:
    case GL_BGR:
      return 3;
    case GL_RGBA:
    case GL_BGRA:
      return 4;
    case GL_LUMINANCE_ALPHA:
    case GL_RG:
      return 2;
    default:
      return 1;
  }
}

}  // namespace

bool coreLikeContext() {
  // From the version string, which every context has: the version queries
  // would raise an error before OpenGL 3.0.
  int major = 0;
  int minor = 0;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 ||
      major < 3)
    return false;
  GLint flags = 0;
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  // The profile mask exists from OpenGL 3.2 on. For 3.1 it stays 0 and the forward-compatible flag
  // alone decides; 4.0 passes through the first test.
  if (major > 3 || minor >= 2) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  return (profile & GL_CONTEXT_CORE_PROFILE_BIT) ||
         (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT);
}

std::array<GLint, 4> textureSwizzle() {
  std::array<GLint, 4> swizzle = {};
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
  return swizzle;
}

GLint levelParameter(GLint level, GLenum name) {
  // Stays 0 if the query raises an error, which also ends the count in definedLevels.
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
  return value;
}

int definedLevels() {
  int levels = 0;
  while (levels < 32 && levelParameter(levels, GL_TEXTURE_WIDTH) > 0) ++levels;
  return levels;
}

Bytes readTexels(GLint level, GLenum format) {
  const GLint width = levelParameter(level, GL_TEXTURE_WIDTH);
  const GLint height = levelParameter(level, GL_TEXTURE_HEIGHT);
  // A 2 x 3 level in GL_RGB takes 2 * 3 * 3 = 18 bytes; a level of width 0 gives an empty result.
  Bytes texels(static_cast<std::size_t>(width) * height * components(format));
  if (!texels.empty())
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE,
                  texels.data());
  return texels;
}

GLuint bindMarkerTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  constexpr std::uint8_t marker[3] = {1, 2, 3};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE,
               marker);
  return name;
}

bool holdsMarker() {
  // The size is checked first, so texels are read only from a 1 x 1 level.
  return levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT) == GL_RGB8 &&
         levelParameter(0, GL_TEXTURE_WIDTH) == 1 &&
         levelParameter(0, GL_TEXTURE_HEIGHT) == 1 && definedLevels() == 1 &&
         readTexels(0, GL_RGB) == Bytes{1, 2, 3};
}
