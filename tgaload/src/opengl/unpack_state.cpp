/*
 * Compares each pixel-store parameter with the value an upload needs and writes only those that
 * differ. The constructor notes what it changed in a bit mask and a function pointer, and the
 * destructor undoes exactly that. Both act on the current OpenGL context, so the same one must be
 * current at each.
 */
#include "opengl/unpack_state.h"

#include "opengl/compression_probe.h"

namespace tgaload_detail {

namespace {

// The unpack parameters and the values the library's uploads need.
struct Parameter {
  GLenum name;
  GLint wanted;
  bool threeDimensional;  // exists from OpenGL 1.2 or with GL_EXT_texture3D
};

// An entry's index is also its slot in saved_ and its bit in changed_, so the order here is shared
// by constructor and destructor.
constexpr Parameter parameters[] = {
    {GL_UNPACK_ALIGNMENT, 1, false},   {GL_UNPACK_ROW_LENGTH, 0, false},
    {GL_UNPACK_SKIP_ROWS, 0, false},   {GL_UNPACK_SKIP_PIXELS, 0, false},
    {GL_UNPACK_SWAP_BYTES, 0, false},  {GL_UNPACK_LSB_FIRST, 0, false},
    {GL_UNPACK_IMAGE_HEIGHT, 0, true}, {GL_UNPACK_SKIP_IMAGES, 0, true},
};

// Versions compare as two digits, 12 for OpenGL 1.2; the extension is looked for only below that
// version.
bool has(const ContextKind& context, int version, const char* extension) {
  return context.version >= version ||
         advertisesExtension(context, extension, activeGlProcLookup());
}

}  // namespace

UnpackStateGuard::UnpackStateGuard(const ContextKind& context) {
  static_assert(sizeof parameters / sizeof parameters[0] == parameterCount);
  const bool threeDimensional = has(context, 12, "GL_EXT_texture3D");
  for (int i = 0; i < parameterCount; ++i) {
    const Parameter& parameter = parameters[i];
    // Querying a name the context lacks would raise a GL error and leave saved_[i] unwritten.
    if (parameter.threeDimensional && !threeDimensional) continue;
    glGetIntegerv(parameter.name, &saved_[i]);
    if (saved_[i] == parameter.wanted) continue;
    glPixelStorei(parameter.name, parameter.wanted);
    // A caller's alignment of 4 leaves 4 in saved_[0] and sets bit 0.
    changed_ |= 1u << i;
  }
  // A bound unpack buffer would turn the upload's pointer into an offset.
  if (!has(context, 21, "GL_ARB_pixel_buffer_object")) return;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
  if (!unpackBuffer_) return;
  bindBuffer_ = reinterpret_cast<PFNGLBINDBUFFERPROC>(
      activeGlProcLookup()("glBindBuffer"));
  if (bindBuffer_) bindBuffer_(GL_PIXEL_UNPACK_BUFFER, 0);
}

UnpackStateGuard::~UnpackStateGuard() {
  for (int i = 0; i < parameterCount; ++i) {
    if (changed_ & (1u << i)) glPixelStorei(parameters[i].name, saved_[i]);
  }
  if (bindBuffer_)
    bindBuffer_(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
}

}  // namespace tgaload_detail
