// The pixel-store state the library's own uploads need, set for the length
// of one upload and given back to the caller afterwards.

#ifndef TGALOAD_SRC_OPENGL_UNPACK_STATE_H
#define TGALOAD_SRC_OPENGL_UNPACK_STATE_H

#include <GL/gl.h>
#include <GL/glext.h>

#include "opengl/gl_context_kind.h"

namespace tgaload_detail {

// While it lives, the unpack state reads tightly packed rows from a client
// pointer: alignment 1, no row length, no skipped rows, pixels or images, no
// image height, no byte swapping, LSB-first off, and no buffer bound to
// GL_PIXEL_UNPACK_BUFFER. Only the values the caller had otherwise are set,
// and each of those is put back when it goes. Parameters the context lacks
// are left alone: image height and skip images before OpenGL 1.2 (without
// GL_EXT_texture3D), the unpack buffer before 2.1 (without
// GL_ARB_pixel_buffer_object).
class UnpackStateGuard {
 public:
  explicit UnpackStateGuard(const ContextKind& context);
  ~UnpackStateGuard();
  UnpackStateGuard(const UnpackStateGuard&) = delete;
  UnpackStateGuard& operator=(const UnpackStateGuard&) = delete;

 private:
  static constexpr int parameterCount = 8;
  GLint saved_[parameterCount];
  unsigned changed_ = 0;    // bit i: parameter i was set and is put back
  GLint unpackBuffer_ = 0;  // the caller's, unbound while the guard lives
  PFNGLBINDBUFFERPROC bindBuffer_ = nullptr;  // set when it was unbound
};

}  // namespace tgaload_detail

#endif
