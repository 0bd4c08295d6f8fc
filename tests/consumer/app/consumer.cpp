// A user of the installed loader: makes a headless OpenGL context, writes a
// 2 x 2 TGA file, loads it into a new mipmapped texture and prints level 0 as
// read back from OpenGL.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <tgaload/tgaload.h>

#include <cstdint>
#include <cstdio>

namespace {

// EGL on Mesa's surfaceless platform: desktop OpenGL, no window, no surface.
bool makeContextCurrent() {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                             EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    return false;
  if (!eglBindAPI(EGL_OPENGL_API)) return false;
  constexpr EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                         EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                         EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) ||
      configs < 1)
    return false;
  EGLContext context =
      eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  return context != EGL_NO_CONTEXT &&
         eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// Type 2, 24 bits, 2 x 2; pixels in the file's blue-green-red order.
bool writeImage(const char* path) {
  constexpr std::uint8_t bytes[] = {0,   0, 2,   0,   0,   0,  0,  0, 0, 0,
                                    0,   0, 2,   0,   2,   0,  24, 0,  // header
                                    0,   0, 255, 0,   255, 0,     // red, green
                                    255, 0, 0,   255, 255, 255};  // blue, white
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written =
      std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main() {
  constexpr const char* path = "consumer.tga";
  if (!makeContextCurrent()) {
    std::printf("no headless OpenGL context\n");
    return 2;
  }
  if (!writeImage(path)) {
    std::printf("cannot write %s\n", path);
    return 2;
  }

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::uint32_t texture = createTargaTexture(path, 0);
  std::uint8_t level0[2 * 2 * 3] = {};
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, level0);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);

  std::printf("tgaload consumer:");
  for (std::size_t at = 0; at < sizeof level0; at += 3)
    std::printf(" %02x%02x%02x", level0[at], level0[at + 1], level0[at + 2]);
  std::printf(" level1 %d\n", width);
  return 0;
}
