// A headless OpenGL context for tests: EGL on Mesa's surfaceless platform,
// desktop OpenGL with the compatibility profile, current without a surface.
// Needs no X server.

#ifndef TGALOAD_TESTS_GL_CONTEXT_H
#define TGALOAD_TESTS_GL_CONTEXT_H

// Creates one context for the process and makes it current on the calling
// thread; later calls return true at once. On failure prints the step that
// failed on standard error and returns false. The context lives until the
// process ends.
bool makeHeadlessGlContextCurrent();

// Creates a context of the calling thread's own, on the same display, and
// makes it current there: for tests that load on several threads at once.
// Any number of threads may call it at the same time. On failure prints the
// step that failed and returns false. The thread releases and destroys its
// context with releaseThreadGlContext before it ends.
bool makeThreadGlContextCurrent();
void releaseThreadGlContext();

#endif  // TGALOAD_TESTS_GL_CONTEXT_H
