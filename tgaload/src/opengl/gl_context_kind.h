// What the OpenGL layer asks of the current context before it uploads: its
// version and profile, its extensions, and the entry-point lookup in force.
// Everything is read afresh on each call, so contexts on several threads
// never share an answer.

#ifndef TGALOAD_SRC_OPENGL_GL_CONTEXT_KIND_H
#define TGALOAD_SRC_OPENGL_GL_CONTEXT_KIND_H

#include "tgaload/tgaload.h"

namespace tgaload_detail {

struct ContextKind {
  int version;  // 10 * major + minor from GL_VERSION; 0 when unreadable
  bool core;    // a core profile: GL_CONTEXT_PROFILE_MASK has the core bit
};

// The current context's kind. The profile mask is asked only from OpenGL
// 3.2 on, where the query exists, so no context sees an error.
ContextKind currentContextKind();

// True when the current context lists the extension `name`: from
// glGetString(GL_EXTENSIONS) outside a core profile, one name at a time
// from glGetStringi (found through `lookup`) in one.
bool advertisesExtension(const ContextKind& context, const char* name,
                         GlProcLookup lookup);

// The lookup the probe and the uploads use: lookupGlProc unless replaced
// with setGlProcLookup.
GlProcLookup activeGlProcLookup();

// What the texels of a core-profile texture stand for, told to OpenGL
// through its swizzle.
enum class Swizzle {
  identity,   // colour as stored: (R, G, B, A)
  luminance,  // one grey channel: (R, R, R, 1)
  alpha,      // one alpha channel: (0, 0, 0, R)
};

// Sets GL_TEXTURE_SWIZZLE_RGBA of the texture bound to GL_TEXTURE_2D in a
// core-profile context that has swizzles (OpenGL 3.3, GL_ARB_texture_swizzle
// or GL_EXT_texture_swizzle); in one that has none, does nothing.
void applyCoreSwizzle(const ContextKind& context, Swizzle swizzle);

}  // namespace tgaload_detail

#endif
