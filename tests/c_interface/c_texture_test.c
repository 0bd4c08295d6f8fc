/* The OpenGL layer's C interface from a C99 program, in a headless context
   (EGL on Mesa's surfaceless platform): textures made, loaded and uploaded
   through it hold the file's pixels as OpenGL reads them back, decode
   options and the newer flags reach the C++ layer, refused records upload
   nothing, a failed load leaves the checkerboard, and the filters set are
   the texture's. Prints one line per failed check and exits non-zero after
   any. */

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tgaload/opengl_c.h>

#include "c_checks.h"

static void expect(int ok, const char* what) {
  check(ok, "OpenGL layer", what);
}

static int make_context_current(void) {
  static const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                             EGL_RENDERABLE_TYPE,
                                             EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = NULL;
  EGLint configs = 0;
  EGLContext context;
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                             EGL_DEFAULT_DISPLAY, NULL);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, NULL, NULL))
    return 0;
  if (!eglBindAPI(EGL_OPENGL_API)) return 0;
  if (!eglChooseConfig(display, config_attributes, &config, 1, &configs) ||
      configs < 1)
    return 0;
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, NULL);
  return context != EGL_NO_CONTEXT &&
         eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

/* 4 x 1, 24 bits, raw: red, green, blue and white in the file's B,G,R
   order. A power of two wide, so that GLU's mipmaps keep level 0 as it is. */
static const uint8_t file_bytes[] = {
    0, 0, 2,   0, 0,   0, 0,   0, 0, 0,   0,   0,
    4, 0, 1,   0, 24,  0, /* header */
    0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
static const uint8_t expected_rgb[] = {255, 0, 0,   0,   255, 0,
                                       0,   0, 255, 255, 255, 255};

/* The same pixels colour-mapped: type 1, 8-bit indices into four 24-bit
   entries (B,G,R), which a load refuses unless it expands colour maps. */
static const uint8_t mapped_bytes[] = {
    0, 1, 1,   0, 0,   4, 0,   24, 0, 0,   0,   0,
    4, 0, 1,   0, 8,   0,                            /* header */
    0, 0, 255, 0, 255, 0, 255, 0,  0, 255, 255, 255, /* the map */
    0, 1, 2,   3};                                   /* indices */

static GLint level0_width(void) {
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  return width;
}

static int level0_is_expected(void) {
  uint8_t texels[sizeof expected_rgb] = {0};
  if (level0_width() != 4) return 0;
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  return memcmp(texels, expected_rgb, sizeof texels) == 0;
}

/* Mipmaps of a 3-pixel-wide record: GLU rescales level 0 to a power of two
   in a compatibility context, TGALOAD_EXACT_MIPMAPS keeps it. */
static void check_exact_mipmaps(void) {
  static uint8_t pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  tgaload_image image = record_of(3, 1, 3, TGALOAD_FORMAT_RGB, pixels);
  expect(tgaload_upload_image(&image, 0) == TGALOAD_OK && level0_width() == 4,
         "GLU's mipmaps: level 0 rescaled");
  expect(tgaload_upload_image(&image, TGALOAD_EXACT_MIPMAPS) == TGALOAD_OK &&
             level0_width() == 3,
         "exact mipmaps: level 0 at its own size");
}

/* TGALOAD_BLOCK_COMPRESSED: the library's BC1 blocks, as
   tgaload_encode_blocks makes them, read back from the texture. */
static void check_block_compressed(void) {
  static uint8_t pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  tgaload_image image = record_of(3, 1, 3, TGALOAD_FORMAT_RGB, pixels);
  uint8_t expected[8] = {0}, held[8] = {0};
  GLint format = 0, size = 0;
  expect(tgaload_encode_blocks(&image, TGALOAD_BLOCK_BC1, expected, 8) ==
                 TGALOAD_OK &&
             tgaload_upload_image(&image, TGALOAD_BLOCK_COMPRESSED |
                                              TGALOAD_NO_MIPMAPS) == TGALOAD_OK,
         "block compressed: encoded and uploaded");
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT,
                           &format);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE,
                           &size);
  if (size == 8) glGetCompressedTexImage(GL_TEXTURE_2D, 0, held);
  expect(format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT && size == 8 &&
             memcmp(held, expected, 8) == 0 && glGetError() == GL_NO_ERROR,
         "block compressed: the texture holds the library's block");
}

/* A record wider than the largest texture is refused before any upload. */
static void check_too_large(void) {
  tgaload_image image;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  image = record_of(largest + 1, 1, 3, TGALOAD_FORMAT_RGB,
                    calloc((size_t)(largest + 1) * 3, 1));
  expect(image.pixels != NULL &&
             tgaload_upload_image(&image, TGALOAD_NO_MIPMAPS) ==
                 TGALOAD_IMAGE_TOO_LARGE,
         "upload: wider than the largest texture refused");
  expect(level0_width() == 4, "upload: the refused image left the texture");
  free(image.pixels);
}

int main(void) {
  const char* path = "c_texture_test.tga";
  const char* mapped_path = "c_texture_test_mapped.tga";
  tgaload_options expand = {.expand_colour_maps = true};
  tgaload_image image = {0};
  GLuint texture = 0;
  GLint value = 0;

  if (!make_context_current()) {
    printf("no headless OpenGL context\n");
    return 1;
  }
  if (!write_bytes(path, file_bytes, sizeof file_bytes) ||
      !write_bytes(mapped_path, mapped_bytes, sizeof mapped_bytes)) {
    printf("cannot write the files\n");
    return 1;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  /* A new texture, one level, its filters set. */
  texture = tgaload_create_texture(path, TGALOAD_NO_MIPMAPS, NULL);
  expect(texture != 0, "create: a texture name");
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  expect((GLuint)value == texture, "create: left bound");
  expect(level0_is_expected(), "create: level 0");
  tgaload_set_texture_parameters(GL_NEAREST, GL_LINEAR, GL_REPLACE);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  expect(value == GL_NEAREST, "parameters: minifying filter");
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  expect(value == GL_REPLACE, "parameters: environment mode");

  /* Decoded in C, uploaded with a mipmap chain into another texture. */
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  expect(tgaload_decode_file(path, 0, NULL, &image) == TGALOAD_OK,
         "decode: ok");
  expect(tgaload_upload_image(&image, 0) == TGALOAD_OK, "upload: ok");
  expect(level0_is_expected(), "upload: level 0");
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &value);
  expect(value >= 1, "upload: a mipmap level 1");

  /* A side the C++ record cannot hold is refused, with nothing uploaded. */
  image.width = 70000;
  expect(tgaload_upload_image(&image, TGALOAD_NO_MIPMAPS) ==
             TGALOAD_INVALID_IMAGE_RECORD,
         "upload: a width beyond 16 bits refused");
  expect(level0_is_expected(), "upload: the refused record left the texture");
  tgaload_release(&image);
  check_too_large();
  check_exact_mipmaps();
  check_block_compressed();

  /* A colour-mapped file, loaded with the pixels kept and its map expanded;
     then a failed load. */
  expect(tgaload_load_texture(mapped_path, 0, &expand, &image) == 1,
         "load: returns 1");
  expect(image.pixels != NULL && image.size == sizeof expected_rgb &&
             memcmp(image.pixels, expected_rgb, image.size) == 0,
         "load: the pixels kept");
  expect(level0_is_expected(), "load: level 0");
  tgaload_release(&image);
  expect(
      tgaload_load_texture(mapped_path, TGALOAD_FREE_PIXELS, NULL, &image) == 0,
      "failed load: a colour map without the option refused");
  expect(tgaload_load_texture("c_texture_test_missing.tga", TGALOAD_FREE_PIXELS,
                              NULL, &image) == 0,
         "failed load: returns 0");
  expect(image.pixels == NULL && image.width == 128 && image.height == 128,
         "failed load: the record describes the checkerboard");
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
  expect(value == 128, "failed load: the checkerboard in the texture");

  /* A null path fails as a missing file does: 0 and the checkerboard. */
  image.width = 0;
  expect(tgaload_load_texture(NULL, TGALOAD_FREE_PIXELS, NULL, &image) == 0 &&
             image.pixels == NULL && image.width == 128,
         "null path: load fails with the checkerboard");
  texture = tgaload_create_texture(NULL, TGALOAD_NO_MIPMAPS, NULL);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
  expect(texture != 0 && value == 128,
         "null path: create gives the checkerboard");

  expect(glGetError() == GL_NO_ERROR, "no OpenGL error");
  remove(path);
  remove(mapped_path);
  return checks_outcome("C interface, OpenGL layer");
}
