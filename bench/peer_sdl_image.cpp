// SDL2_image as a peer, through its TGA reader (IMG_LoadTGA_RW): a surface
// with the top row first, rows a pitch apart, in a pixel format of SDL's
// choosing. The timed runs keep that format; the pixel check converts the
// surface to byte-ordered RGB24 or RGBA32 first.

#include <SDL.h>
#include <SDL_image.h>

#include "peer.h"
#include "peer_pixels.h"

namespace {

// The surface's pixels in the check's layout.
bool copySurface(SDL_Surface* surface, PeerImage& image) {
  const bool alpha = surface->format->Amask != 0;
  SDL_Surface* bytes = SDL_ConvertSurfaceFormat(
      surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0);
  if (!bytes) return false;
  PixelLayout layout{};
  layout.topRow = static_cast<const std::uint8_t*>(bytes->pixels);
  layout.rowStep = bytes->pitch;
  layout.width = bytes->w;
  layout.height = bytes->h;
  layout.channels = alpha ? 4 : 3;
  layout.red = 0;
  layout.green = 1;
  layout.blue = 2;
  layout.alpha = 3;
  copyUpright(layout, image);
  SDL_FreeSurface(bytes);
  return true;
}

// Decodes from `source` and closes it, converting the surface to
// byte-ordered RGBA32 when `four` asks (as SDL's users get four channels),
// and copying the pixels when asked.
bool decodeFrom(SDL_RWops* source, bool four, PeerImage* image) {
  if (!source) return false;
  SDL_Surface* surface = IMG_LoadTGA_RW(source);
  SDL_RWclose(source);
  if (!surface) return false;
  if (four) {
    SDL_Surface* rgba =
        SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = rgba;
    if (!surface) return false;
  }
  const bool copied = !image || copySurface(surface, *image);
  SDL_FreeSurface(surface);
  return copied;
}

template <bool four>
bool decodeFile(const char* path, PeerImage* image) {
  return decodeFrom(SDL_RWFromFile(path, "rb"), four, image);
}

template <bool four>
bool decodeMemory(const std::uint8_t* data, std::size_t size,
                  PeerImage* image) {
  return decodeFrom(SDL_RWFromConstMem(data, static_cast<int>(size)), four,
                    image);
}

}  // namespace

Peer sdlImagePeer() {
  return {"SDL2_image", decodeFile<false>, decodeMemory<false>, nullptr};
}

Peer sdlImageFourPeer() {
  return {"SDL2_image", decodeFile<true>, decodeMemory<true>, nullptr};
}
