// The window system's own entry-point lookup, one small function for each
// platform (window_system_lookup_glx.cpp, window_system_lookup_wgl.cpp,
// chosen by the build). The probe asks it only for names the current
// context offers.

#ifndef TGALOAD_SRC_OPENGL_WINDOW_SYSTEM_LOOKUP_H
#define TGALOAD_SRC_OPENGL_WINDOW_SYSTEM_LOOKUP_H

#include "tgaload/tgaload.h"

namespace tgaload_detail {

// The address of the OpenGL function `name`, or null where the window
// system gives none.
GlProc askWindowSystem(const char* name);

// True when the window system's answers hold in every context, so that
// they may be kept: GLX's do, WGL's belong to the context current when they
// were given.
extern const bool windowSystemAnswersHoldEverywhere;

}  // namespace tgaload_detail

#endif
