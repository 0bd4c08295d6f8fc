// stb_image as a peer. It hands over R,G,B(,A) with the top row first,
// whatever the file's origin, so its pixels are copied as they are.

#include <GL/gl.h>
#include <GL/glu.h>
#include <stb_image.h>

#include "peer.h"

namespace {

// Copies the pixels for the check (when asked) and frees them.
bool finish(stbi_uc* pixels, int width, int height, int channels,
            PeerImage* image) {
  if (!pixels) return false;
  if (image) {
    image->width = width;
    image->height = height;
    image->channels = channels;
    image->pixels.assign(
        pixels, pixels + static_cast<std::size_t>(width) * height * channels);
  }
  stbi_image_free(pixels);
  return true;
}

// With `four`, stb_image's req_comp is 4; otherwise the file's channels.
template <bool four>
bool decodeFile(const char* path, PeerImage* image) {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path, &width, &height, &channels, four ? 4 : 0);
  return finish(pixels, width, height, four ? 4 : channels, image);
}

template <bool four>
bool decodeMemory(const std::uint8_t* data, std::size_t size,
                  PeerImage* image) {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width,
                                          &height, &channels, four ? 4 : 0);
  return finish(pixels, width, height, four ? 4 : channels, image);
}

bool loadTexture(const char* path, bool mipmaps) {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 0);
  if (!pixels) return false;
  const GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
  if (mipmaps) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, channels == 4 ? GL_RGBA4 : GL_RGB4, width,
                      height, format, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0,
                 format, GL_UNSIGNED_BYTE, pixels);
  }
  stbi_image_free(pixels);
  return true;
}

}  // namespace

Peer stbImagePeer() {
  return {"stb_image", decodeFile<false>, decodeMemory<false>, loadTexture};
}

Peer stbImageFourPeer() {
  return {"stb_image", decodeFile<true>, decodeMemory<true>, nullptr};
}
