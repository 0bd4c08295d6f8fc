// The texture parameters a caller sets after a load: filters, and the
// texture environment where the context has one.

#include <GL/gl.h>

#include "opengl/gl_context_kind.h"
#include "tgaload/tgaload.h"

void setTextureParameters(std::int32_t minFilter, std::int32_t magFilter,
                          std::uint32_t envMode) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  // A core-like context has no texture environment.
  if (tgaload_detail::currentContextKind().coreLike) return;
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(envMode));
}
