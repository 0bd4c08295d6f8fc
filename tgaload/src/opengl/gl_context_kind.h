// What the OpenGL layer asks of the current context before it uploads (its
// version and profile, its extensions) and the swizzle it sets there.
// Everything is read afresh on each call, so contexts on several threads
// never share an answer.

#ifndef TGALOAD_SRC_OPENGL_GL_CONTEXT_KIND_H
#define TGALOAD_SRC_OPENGL_GL_CONTEXT_KIND_H

#include "tgaload/tgaload.h"

namespace tgaload_detail {

struct ContextKind {
  int version;    // 10 * major + minor from GL_VERSION; 0 when unreadable
  bool coreLike;  // without the deprecated features (luminance and alpha
                  // formats, the texture environment, GLU's formats): a
                  // core profile, or forward-compatible from OpenGL 3.0 on
};

// The current context's kind; version 0 with no context current. The
// context flags are asked only from OpenGL 3.0 on and the profile mask from
// 3.2 on, where the queries exist, so no context sees an error.
ContextKind currentContextKind();

// True when the current context lists the extension `name`: from
// glGetString(GL_EXTENSIONS) in a compatibility context, one name at a time
// from glGetStringi (found through `lookup`) in a core-like one.
bool advertisesExtension(const ContextKind& context, const char* name,
                         GlProcLookup lookup);

// What the texels of a core-like context's texture stand for, told to
// OpenGL through its swizzle.
enum class Swizzle {
  identity,        // colour as stored: (R, G, B, A)
  luminance,       // one grey channel: (R, R, R, 1)
  alpha,           // one alpha channel: (0, 0, 0, R)
  luminanceAlpha,  // grey, then alpha: (R, R, R, G)
};

// Sets GL_TEXTURE_SWIZZLE_RGBA of the texture bound to GL_TEXTURE_2D in a
// core-like context that has swizzles (OpenGL 3.3, GL_ARB_texture_swizzle
// or GL_EXT_texture_swizzle, asked through `lookup`); in one that has none,
// and in a compatibility context, does nothing.
void applyCoreSwizzle(const ContextKind& context, Swizzle swizzle,
                      GlProcLookup lookup);

}  // namespace tgaload_detail

#endif
