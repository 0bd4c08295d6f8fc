// What the texture bound to GL_TEXTURE_2D draws as in a core-profile
// context: each texel of level 0 fetched by a tiny shader into a framebuffer
// and read back, swizzle and completeness included.

#ifndef TGALOAD_TESTS_TEXTURE_DRAWING_H
#define TGALOAD_TESTS_TEXTURE_DRAWING_H

#include "tga_writer.h"

// Draws level 0 of the bound texture, one fragment a texel, into an RGBA8
// framebuffer of the level's size with texelFetch, and reads it back: 4
// bytes a texel, rows in the texture's order. An incomplete texture draws
// (0, 0, 0, 255) everywhere. Empty for an empty level, or when the shaders
// did not build. Leaves the texture bound and framebuffer 0 bound.
Bytes drawnTexels();

#endif  // TGALOAD_TESTS_TEXTURE_DRAWING_H
