/*
 * Gives tests an OpenGL context without a window or surface, by way of EGL. Both kinds of context
 * come from makeContextCurrent, which takes the one display and configuration from sharedDisplay,
 * binds the OpenGL API for the calling thread, then creates a context and makes it current. The
 * process-wide context is remembered only through a flag, while a thread's own context stays in a
 * thread-local handle that releaseThreadGlContext needs to destroy it. A failed step is printed to
 * standard error and reported as false or a null context.
 */
#include "gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The display and configuration every context is made on, set up once.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  // Stays false when any step of setUpDisplay fails, because the whole record is assigned only
  // after the last one.
  bool ready = false;
};

// Set only by a success, so a call after a failed one tries to create the context again.
bool made = false;
thread_local EGLContext threadContext = EGL_NO_CONTEXT;

bool fail(const char* step) {
  // eglGetError also resets the thread's error code. A step that fails without an EGL error, such
  // as an extension missing from the list, prints 0x3000 (EGL_SUCCESS).
  std::fprintf(stderr, "headless OpenGL context: %s failed (EGL error 0x%x)\n",
               step, static_cast<unsigned>(eglGetError()));
  return false;
}

// True when the space-separated extension list names `name` exactly.
bool lists(const char* extensions, const char* name) {
  const std::size_t length = std::strlen(name);
  // strstr also finds the name inside a longer one, so a hit counts only between spaces or the
  // ends of the string; otherwise the search goes on past it. A null list gives false.
  for (const char* at = extensions; at && (at = std::strstr(at, name));
       at += length) {
    if ((at == extensions || at[-1] == ' ') &&
        (at[length] == ' ' || at[length] == '\0'))
      return true;
  }
  return false;
}

bool setUpDisplay(Display& out) {
  // Without a display EGL names its client extensions, which can be asked for before anything is
  // initialised.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!lists(clientExtensions, "EGL_MESA_platform_surfaceless"))
    return fail("finding EGL_MESA_platform_surfaceless");
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                             EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplay");

  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail("eglInitialize");
  if (!lists(eglQueryString(display, EGL_EXTENSIONS),
             "EGL_KHR_surfaceless_context"))
    return fail("finding EGL_KHR_surfaceless_context");

  // Left out, EGL_SURFACE_TYPE would default to window support, which this platform has no windows
  // for.
  constexpr EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                         EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                         EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // The call can succeed with no match, hence the check of the count.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) ||
      configs < 1)
    return fail("eglChooseConfig");
  out = {display, config, true};
  return true;
}

const Display& sharedDisplay() {
  static Display display;
  static std::once_flag once;
  // Threads arriving together wait for one setup. A failure is final too: it is not retried, and
  // later callers find ready false.
  std::call_once(once, [] { setUpDisplay(display); });
  return display;
}

// A new context of `profile` on the shared display, current on the calling
// thread; null on failure.
EGLContext makeContextCurrent(GlProfile profile) {
  const Display& display = sharedDisplay();
  if (!display.ready) {
    fail("setting up the display");
    return EGL_NO_CONTEXT;
  }
  // The API is chosen per thread.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    fail("eglBindAPI(EGL_OPENGL_API)");
    return EGL_NO_CONTEXT;
  }
  // A compatibility profile: the loader uses luminance and alpha formats.
  constexpr EGLint compatibilityAttributes[] = {
      EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  // The core profile of the loader's other path, with debug output for the
  // tests that fail on any error message.
  constexpr EGLint coreAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                       4,
                                       EGL_CONTEXT_MINOR_VERSION,
                                       5,
                                       EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                       EGL_CONTEXT_OPENGL_DEBUG,
                                       EGL_TRUE,
                                       EGL_NONE};
  // Forward-compatible: without the deprecated features, from OpenGL 3.0 on.
  constexpr EGLint forwardCompatibleAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,
      3,
      EGL_CONTEXT_MINOR_VERSION,
      1,
      EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE,
      EGL_TRUE,
      EGL_CONTEXT_OPENGL_DEBUG,
      EGL_TRUE,
      EGL_NONE};
  const EGLint* attributes = profile == GlProfile::core ? coreAttributes
                             : profile == GlProfile::forwardCompatible
                                 ? forwardCompatibleAttributes
                                 : compatibilityAttributes;
  // No context is shared with, so textures made in one context do not exist in another.
  EGLContext context = eglCreateContext(display.display, display.config,
                                        EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    fail("eglCreateContext");
    return EGL_NO_CONTEXT;
  }
  if (!eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                      context)) {
    fail("eglMakeCurrent");
    eglDestroyContext(display.display, context);
    return EGL_NO_CONTEXT;
  }
  return context;
}

}  // namespace

bool makeHeadlessGlContextCurrent(GlProfile profile) {
  if (made) return true;
  made = makeContextCurrent(profile) != EGL_NO_CONTEXT;
  return made;
}

bool makeThreadGlContextCurrent() {
  threadContext = makeContextCurrent(GlProfile::compatibility);
  return threadContext != EGL_NO_CONTEXT;
}

void releaseThreadGlContext() {
  if (threadContext == EGL_NO_CONTEXT) return;
  const EGLDisplay display = sharedDisplay().display;
  // EGL only marks a current context for destruction, so it is unbound first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, threadContext);
  // Makes a second release return at once.
  threadContext = EGL_NO_CONTEXT;
}

GlContextProc contextProcAddress(const char* name) {
  return eglGetProcAddress(name);
}
