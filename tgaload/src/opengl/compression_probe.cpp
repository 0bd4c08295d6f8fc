// Texture compression probe, the platform's entry-point lookup behind it, and
// what the layer reads of the current context: version, profile and
// extensions.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "opengl/gl_context_kind.h"
#include "opengl/window_system_lookup.h"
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

// "4.5 (Core Profile) Mesa ..." gives 45; a string that does not start with
// digits, a dot and a digit gives 0.
int parseVersion(const char* version) {
  if (!version) return 0;
  int major = 0;
  while (*version >= '0' && *version <= '9')
    major = major * 10 + (*version++ - '0');
  if (*version++ != '.' || *version < '0' || *version > '9') return 0;
  return major * 10 + (*version - '0');
}

using tgaload_detail::askWindowSystem;

// Where the window system's answers are the same in every context (GLX),
// and each costs about as much as the rest of the probe, those for the names
// every load asks after are kept once given. Any thread may fill a slot; all
// write the same address.
struct KeptAnswer {
  const char* name;
  std::atomic<GlProc> address;
};

KeptAnswer keptAnswers[] = {
    {"glCompressedTexImage2DARB", {nullptr}},
    {"glGetCompressedTexImageARB", {nullptr}},
    {"glGenerateMipmap", {nullptr}},
    {"glGetStringi", {nullptr}},
};

GlProc windowSystemLookup(const char* name) {
  if (!tgaload_detail::windowSystemAnswersHoldEverywhere)
    return askWindowSystem(name);
  for (KeptAnswer& kept : keptAnswers) {
    if (std::strcmp(name, kept.name) != 0) continue;
    GlProc address = kept.address.load(std::memory_order_relaxed);
    if (!address) {
      address = askWindowSystem(name);
      kept.address.store(address, std::memory_order_relaxed);
    }
    return address;
  }
  return askWindowSystem(name);
}

// Names the platform lookup answers for by the context's version, or else
// by an extension that brings them.
struct Offer {
  const char* name;
  int version;            // core from this version on (10 * major + minor)
  const char* extension;  // or offered with this extension, or null
};

constexpr Offer versionedNames[] = {
    {"glGenerateMipmap", 30, "GL_ARB_framebuffer_object"},
    {"glGetStringi", 30, nullptr},
    {"glBindBuffer", 15, nullptr},
};

// Any other name is offered only with the extension the probe's two names
// come from.
constexpr const char* compressionExtension = "GL_ARB_texture_compression";

}  // namespace

namespace tgaload_detail {

ContextKind currentContextKind() {
  const int version =
      parseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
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

GlProcLookup activeGlProcLookup() { return activeLookup.load(); }

}  // namespace tgaload_detail

GlProc lookupGlProc(const char* name) {
  // The window system's lookup answers for any name: only the context's
  // version and extensions say what is offered.
  const tgaload_detail::ContextKind context =
      tgaload_detail::currentContextKind();
  const char* extension = compressionExtension;
  for (const Offer& offer : versionedNames) {
    if (std::strcmp(name, offer.name) != 0) continue;
    if (context.version >= offer.version) return windowSystemLookup(name);
    extension = offer.extension;
    break;
  }
  if (!extension || !tgaload_detail::advertisesExtension(context, extension,
                                                         windowSystemLookup))
    return nullptr;
  return windowSystemLookup(name);
}

void setGlProcLookup(GlProcLookup lookup) {
  activeLookup = lookup ? lookup : lookupGlProc;
}

void probeCompressionSupport() {
  // Texture compression is part of OpenGL itself in every core-like context
  // (core since 1.3): nothing to look up, and the flag stays as it is.
  if (tgaload_detail::currentContextKind().coreLike) return;
  const GlProcLookup lookup = activeLookup.load();
  const GlProc upload = lookup("glCompressedTexImage2DARB");
  const GlProc readBack = lookup("glGetCompressedTexImageARB");
  compressedTexImage2D.store(upload);
  getCompressedTexImage.store(readBack);
  if (!upload || !readBack) compressionSupported.store(false);
}
