// A user of the installed loader on Windows: decodes a 2 x 1 TGA file from
// memory and writes it to a file under a name of non-ASCII letters, reads
// that back and prints both pixels. No OpenGL context: the decoder needs
// none. It calls OpenGL too, as a program that uploads does, so that its
// link shows the package brings Windows' OpenGL library along.

#include <windows.h>
// After windows.h, which GL/gl.h needs.
#include <GL/gl.h>
#include <tgaload/tgaload.h>

#include <cstdint>
#include <cstdio>

int main() {
  glBindTexture(GL_TEXTURE_2D, 0);  // with no context current, nothing
  // Type 2, 24 bits, 2 x 1; pixels in the file's blue-green-red order.
  constexpr std::uint8_t bytes[] = {0, 0, 2,   0,   0, 0, 0, 0,  0,
                                    0, 0, 0,   2,   0, 1, 0, 24, 0,  // header
                                    0, 0, 255, 255, 0, 0};  // red, blue
  TargaImage image{};
  if (decodeTargaMemory(bytes, sizeof bytes, image, 0) != TargaStatus::ok)
    return 1;
  const char* path = "caf\u00e9-\u65e5\u672c.tga";
  if (writeTargaFile(path, image) != TargaStatus::ok) return 2;
  releaseTargaPixels(image);
  if (decodeTargaFile(path, image, 0) != TargaStatus::ok) return 3;
  std::printf("tgaload consumer: %02x%02x%02x %02x%02x%02x\n", image.pixels[0],
              image.pixels[1], image.pixels[2], image.pixels[3],
              image.pixels[4], image.pixels[5]);
  releaseTargaPixels(image);
  return 0;
}
