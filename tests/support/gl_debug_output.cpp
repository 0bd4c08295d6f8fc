// Debug output for the tests' contexts, on every platform.

#include "gl_context.h"

bool enableGlDebugMessages(GLDEBUGPROC callback, const void* userParam) {
  const auto debugMessageCallback =
      reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(
          contextProcAddress("glDebugMessageCallback"));
  if (!debugMessageCallback) return false;
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  debugMessageCallback(callback, userParam);
  // Reading the state back turns a context that rejected the enable into a false result, though
  // the callback has already been handed over by then.
  return glIsEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS) == GL_TRUE;
}
