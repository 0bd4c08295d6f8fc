// GLX's lookup: it answers with an address for any name at all, offered or
// not, and the same address in every context.

#include <GL/glx.h>

#include "opengl/window_system_lookup.h"

namespace tgaload_detail {

GlProc askWindowSystem(const char* name) {
  return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

const bool windowSystemAnswersHoldEverywhere = true;

}  // namespace tgaload_detail
