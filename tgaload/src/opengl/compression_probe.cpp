// Texture compression probe and the entry-point lookup behind it: the
// platform's, answering by what the current context offers, or a caller's.

#include "opengl/compression_probe.h"

#include <cstring>

#include "opengl/gl_context_kind.h"
#include "opengl/window_system_lookup.h"
#include "tgaload/tgaload.h"

// Shared by every thread that loads: atomic, so concurrent probes (each with
// its own context) do not race. It only ever goes from true to false, so
// the order of concurrent probes does not matter.
std::atomic<bool> compressionSupported{true};

namespace {

std::atomic<GlProcLookup> activeLookup{lookupGlProc};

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
    {"glCompressedTexImage2D", {nullptr}},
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
    {"glCompressedTexImage2D", 13, nullptr},
};

// Any other name is offered only with the extension the probe's two names
// come from.
constexpr const char* compressionExtension = "GL_ARB_texture_compression";

}  // namespace

namespace tgaload_detail {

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
  const tgaload_detail::ContextKind context =
      tgaload_detail::currentContextKind();
  // With no context current nothing is offered, which says nothing of the
  // contexts to come: the flag stays as it is. Texture compression is part
  // of OpenGL itself in every core-like context (core since 1.3): nothing
  // to look up there either.
  if (context.version == 0 || context.coreLike) return;
  const GlProcLookup lookup = activeLookup.load();
  const bool upload = lookup("glCompressedTexImage2DARB") != nullptr;
  const bool readBack = lookup("glGetCompressedTexImageARB") != nullptr;
  if (!upload || !readBack) compressionSupported.store(false);
}
