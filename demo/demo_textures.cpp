// The two demo textures: fixed names, one TGA file each.

#include <GL/gl.h>

#include "texture_demo.h"
#include "tgaload/tgaload.h"

namespace {

constexpr std::uint32_t leftTextureName = 1001;
constexpr std::uint32_t rightTextureName = 1002;
constexpr const char* leftImageFile = "Orvane1.tga";
constexpr const char* rightImageFile = "vozevi2.tga";
constexpr LoadFlags demoLoadFlags = LOAD_FREE_PIXELS | LOAD_FOUR_BIT_FORMATS;

}  // namespace

void initTextures() {
  glEnable(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  textureNames[0] = leftTextureName;
  textureNames[1] = rightTextureName;

  // One record serves both loads; a failed load leaves the checkerboard in
  // its texture and the next load goes on regardless.
  TargaImage image{};
  glBindTexture(GL_TEXTURE_2D, textureNames[0]);
  loadTargaTexture(leftImageFile, image, demoLoadFlags);
  glBindTexture(GL_TEXTURE_2D, textureNames[1]);
  loadTargaTexture(rightImageFile, image, demoLoadFlags);
}
