// A headless OpenGL context for tests: EGL on Mesa's surfaceless platform,
// desktop OpenGL with the compatibility profile (or a core profile or a
// forward-compatible context, for the tests of that path), current without a
// surface. Needs no X server. On Windows, WGL in a hidden window instead
// (under Wine, on Wine's display).
//
// Mesa answers a request for a forward-compatible 3.1 context with a 4.5
// core profile, unless MESA_GL_VERSION_OVERRIDE=3.1FC caps it at 3.1 (with
// no profile, as 3.1 has none).

#ifndef TGALOAD_TESTS_GL_CONTEXT_H
#define TGALOAD_TESTS_GL_CONTEXT_H

#include <GL/gl.h>
#include <GL/glext.h>

// The kind of context a test executable runs in.
enum class GlProfile {
  compatibility,      // the default: luminance and alpha formats, GLU
  core,               // OpenGL 4.5 core profile, with the debug flag
  forwardCompatible,  // OpenGL 3.1, forward-compatible, with the debug flag
};

// Creates one context for the process and makes it current on the calling
// thread; later calls return true at once, whatever profile they ask for. On
// failure prints the step that failed on standard error and returns false.
// The context lives until the process ends.
bool makeHeadlessGlContextCurrent(GlProfile profile = GlProfile::compatibility);

// The address of the OpenGL function `name` in the current context, from
// the platform's lookup (eglGetProcAddress; on Windows wglGetProcAddress,
// then opengl32.dll's own exports); null when there is none.
using GlContextProc = void (*)();
GlContextProc contextProcAddress(const char* name);

// Turns on synchronous debug output (KHR_debug, core in 4.3) in the current
// context: every message goes to `callback` on the thread of the call that
// caused it, before that call returns. glDebugMessageCallback is found with
// contextProcAddress. Returns false when the context has no debug output.
bool enableGlDebugMessages(GLDEBUGPROC callback, const void* userParam);

// Creates a context of the calling thread's own, on the same display, and
// makes it current there: for tests that load on several threads at once.
// Any number of threads may call it at the same time. On failure prints the
// step that failed and returns false. The thread releases and destroys its
// context with releaseThreadGlContext before it ends.
bool makeThreadGlContextCurrent();
void releaseThreadGlContext();

#endif  // TGALOAD_TESTS_GL_CONTEXT_H
