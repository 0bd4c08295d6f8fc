// The current context's version, profile and extensions, and the swizzle a
// core-like context's greyscale textures read through.

#include "opengl/gl_context_kind.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace {

// True when the extension string lists `name` as a whole word.
bool advertises(const char* extensions, const char* name) {
  const std::size_t length = std::strlen(name);
  // After a rejected match the search resumes behind it, so a name that first turns up inside a
  // longer one is still found later in the list.
  for (const char* at = extensions; (at = std::strstr(at, name));
       at += length) {
    // at[-1] is read only once the match lies past the string's first character.
    const bool starts = at == extensions || at[-1] == ' ';
    // GL_EXT_texture_compression_s3tc also begins GL_EXT_texture_compression_s3tc_srgb; without
    // this test the longer name would pass for the shorter.
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// "4.5 (Core Profile) Mesa ..." gives 45; a string that does not start with
// digits, a dot and a digit gives 0, and so does no string at all.
int parseVersion(const char* version) {
  if (!version) return 0;
  int major = 0;
  while (*version >= '0' && *version <= '9')
    major = major * 10 + (*version++ - '0');
  // The first test steps past the dot, so the others see the minor digit. A string ending after
  // the major number stops at its terminator, and nothing beyond is read.
  if (*version++ != '.' || *version < '0' || *version > '9') return 0;
  return major * 10 + (*version - '0');
}

}  // namespace

namespace tgaload_detail {

ContextKind currentContextKind() {
  const int version =
      parseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  // Both stay 0 where their query is skipped, so a context below 3.0 is never core-like.
  GLint flags = 0;
  GLint profile = 0;
  if (version >= 30) glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
  if (version >= 32) glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  return {version, (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0 ||
                       (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0};
}

bool advertisesExtension(const ContextKind& context, const char* name,
                         GlProcLookup lookup) {
  if (!context.coreLike) {
    const auto* extensions =
        reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && advertises(extensions, name);
  }
  // No endless recursion through lookupGlProc: it answers this name by version alone, without
  // asking for an extension.
  const auto getStringi =
      reinterpret_cast<PFNGLGETSTRINGIPROC>(lookup("glGetStringi"));
  if (!getStringi) return false;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint index = 0; index < count; ++index) {
    const auto* extension = reinterpret_cast<const char*>(
        getStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
    if (extension && std::strcmp(extension, name) == 0) return true;
  }
  return false;
}

void applyCoreSwizzle(const ContextKind& context, Swizzle swizzle,
                      GlProcLookup lookup) {
  if (!context.coreLike) return;
  if (context.version < 33 &&
      !advertisesExtension(context, "GL_ARB_texture_swizzle", lookup) &&
      !advertisesExtension(context, "GL_EXT_texture_swizzle", lookup))
    return;
  // Each array names the sources of the sampled R, G, B and A in turn: under luminanceAlpha a
  // stored (200, 50) reads as (200, 200, 200, 50).
  constexpr GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  constexpr GLint luminance[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
  constexpr GLint alpha[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
  constexpr GLint luminanceAlpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
  const GLint* rgba = swizzle == Swizzle::luminance        ? luminance
                      : swizzle == Swizzle::alpha          ? alpha
                      : swizzle == Swizzle::luminanceAlpha ? luminanceAlpha
                                                           : identity;
  // Identity is written too, which clears a greyscale swizzle left on the same texture by an
  // earlier load.
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, rgba);
}

}  // namespace tgaload_detail
