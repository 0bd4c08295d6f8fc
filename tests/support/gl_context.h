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

#endif  // TGALOAD_TESTS_GL_CONTEXT_H
