// WGL's lookup: wglGetProcAddress answers, in the current context, for what
// OpenGL added after 1.1 and for extensions, but not for OpenGL 1.1 itself,
// which opengl32.dll exports. Some drivers answer 1, 2, 3 or -1 instead of
// null for a name they do not have.

#include <windows.h>

#include <cstdint>

#include "opengl/window_system_lookup.h"

namespace tgaload_detail {

GlProc askWindowSystem(const char* name) {
  PROC address = wglGetProcAddress(name);
  const auto value = reinterpret_cast<std::intptr_t>(address);
  if (value >= -1 && value <= 3) {
    // The library links opengl32.dll, so it is loaded.
    HMODULE opengl = GetModuleHandleW(L"opengl32.dll");
    address = opengl ? GetProcAddress(opengl, name) : nullptr;
  }
  return reinterpret_cast<GlProc>(address);
}

const bool windowSystemAnswersHoldEverywhere = false;

}  // namespace tgaload_detail
