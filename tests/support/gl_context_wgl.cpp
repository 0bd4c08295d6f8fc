// The tests' OpenGL context on Windows: WGL, in a hidden window of the
// calling thread's own (under Wine, an X window on the display Wine uses).
// Core profiles come from WGL_ARB_create_context, which a first, plain
// context gives.

#include <GL/gl.h>
#include <GL/wglext.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "gl_context.h"

namespace {

// One thread's window, its device context and the OpenGL context current
// on it.
struct WindowContext {
  HWND window = nullptr;
  HDC device = nullptr;
  HGLRC context = nullptr;
};

bool made = false;
thread_local WindowContext threadContext;

constexpr wchar_t windowClass[] = L"tgaload-tests-gl";

bool fail(const char* step) {
  std::fprintf(stderr,
               "headless OpenGL context: %s failed (Windows error %lu)\n", step,
               GetLastError());
  return false;
}

bool registerWindowClass() {
  static bool registered = false;
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW description{};
    // A device context of the window's own, kept for its whole life.
    description.style = CS_OWNDC;
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = windowClass;
    registered = RegisterClassW(&description) != 0;
  });
  return registered;
}

void destroy(WindowContext& context) {
  if (context.context) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context.context);
  }
  if (context.window) DestroyWindow(context.window);
  context = {};
}

// A hidden window with an RGBA pixel format that OpenGL can draw to.
bool openWindow(WindowContext& out) {
  if (!registerWindowClass()) return fail("RegisterClassW");
  out.window =
      CreateWindowExW(0, windowClass, L"tgaload tests", WS_POPUP, 0, 0, 64, 64,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!out.window) return fail("CreateWindowExW");
  out.device = GetDC(out.window);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.cDepthBits = 24;
  const int chosen = ChoosePixelFormat(out.device, &format);
  if (chosen == 0) return fail("ChoosePixelFormat");
  if (!SetPixelFormat(out.device, chosen, &format))
    return fail("SetPixelFormat");
  return true;
}

// A context of `profile` from WGL_ARB_create_context (the OpenGL 4.5 core
// profile, or a forward-compatible OpenGL 3.1, each with the debug flag),
// made with the entry point a plain context current on the same window
// gives; that context is deleted again.
HGLRC createContextWithAttributes(HDC device, GlProfile profile) {
  HGLRC plain = wglCreateContext(device);
  if (!plain || !wglMakeCurrent(device, plain)) {
    fail("the plain context for WGL_ARB_create_context");
    if (plain) wglDeleteContext(plain);
    return nullptr;
  }
  const auto createContextAttribs =
      reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
          contextProcAddress("wglCreateContextAttribsARB"));
  constexpr int coreAttributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB,
                                    4,
                                    WGL_CONTEXT_MINOR_VERSION_ARB,
                                    5,
                                    WGL_CONTEXT_PROFILE_MASK_ARB,
                                    WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                                    WGL_CONTEXT_FLAGS_ARB,
                                    WGL_CONTEXT_DEBUG_BIT_ARB,
                                    0};
  constexpr int forwardCompatibleAttributes[] = {
      WGL_CONTEXT_MAJOR_VERSION_ARB,
      3,
      WGL_CONTEXT_MINOR_VERSION_ARB,
      1,
      WGL_CONTEXT_FLAGS_ARB,
      WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB | WGL_CONTEXT_DEBUG_BIT_ARB,
      0};
  const int* attributes =
      profile == GlProfile::core ? coreAttributes : forwardCompatibleAttributes;
  HGLRC context = createContextAttribs
                      ? createContextAttribs(device, nullptr, attributes)
                      : nullptr;
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(plain);
  if (!context) fail("wglCreateContextAttribsARB");
  return context;
}

bool makeContextCurrent(GlProfile profile, WindowContext& out) {
  if (!openWindow(out)) {
    destroy(out);
    return false;
  }
  const bool plain = profile == GlProfile::compatibility;
  out.context = plain ? wglCreateContext(out.device)
                      : createContextWithAttributes(out.device, profile);
  if (!out.context) {
    if (plain) fail("wglCreateContext");
    destroy(out);
    return false;
  }
  if (!wglMakeCurrent(out.device, out.context)) {
    fail("wglMakeCurrent");
    destroy(out);
    return false;
  }
  return true;
}

}  // namespace

bool makeHeadlessGlContextCurrent(GlProfile profile) {
  if (made) return true;
  // The process's context lives until the process ends, like its window.
  static WindowContext processContext;
  made = makeContextCurrent(profile, processContext);
  return made;
}

bool makeThreadGlContextCurrent() {
  return makeContextCurrent(GlProfile::compatibility, threadContext);
}

void releaseThreadGlContext() { destroy(threadContext); }

GlContextProc contextProcAddress(const char* name) {
  // wglGetProcAddress gives nothing for OpenGL 1.1 (and some drivers 1, 2,
  // 3 or -1 for nothing); opengl32.dll exports those.
  PROC address = wglGetProcAddress(name);
  const auto value = reinterpret_cast<std::intptr_t>(address);
  if (value >= -1 && value <= 3)
    address = GetProcAddress(GetModuleHandleW(L"opengl32.dll"), name);
  return reinterpret_cast<GlContextProc>(address);
}
