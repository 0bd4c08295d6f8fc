// Texture compression probe, and the platform's entry-point lookup behind it.

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstring>

#include "tgaload/tgaload.h"

// Shared by every thread that loads: atomics, so concurrent probes (each
// with its own context) do not race. The flag only ever goes from true to
// false, so the order of concurrent probes does not matter.
std::atomic<bool> compressionSupported{true};

namespace {

std::atomic<GlProcLookup> activeLookup{lookupGlProc};
std::atomic<GlProc> compressedTexImage2D{nullptr};
std::atomic<GlProc> getCompressedTexImage{nullptr};

// True when the extension string lists `name` as a whole word.
bool advertises(const char* extensions, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = extensions; (at = std::strstr(at, name));
       at += length) {
    const bool starts = at == extensions || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

GlProc lookupGlProc(const char* name) {
  // The window system's lookup answers with an address for any name at all,
  // offered or not; only the context's extension list says what is offered.
  const auto* extensions =
      reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions || !advertises(extensions, "GL_ARB_texture_compression"))
    return nullptr;
  return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

void setGlProcLookup(GlProcLookup lookup) {
  activeLookup = lookup ? lookup : lookupGlProc;
}

void probeCompressionSupport() {
  const GlProcLookup lookup = activeLookup.load();
  const GlProc upload = lookup("glCompressedTexImage2DARB");
  const GlProc readBack = lookup("glGetCompressedTexImageARB");
  compressedTexImage2D.store(upload);
  getCompressedTexImage.store(readBack);
  if (!upload || !readBack) compressionSupported.store(false);
}
