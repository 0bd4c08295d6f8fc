// What the README's examples take for granted: OpenGL with its newer entry
// points declared, the standard headers they use, and tgaload's headers.

#ifndef TGALOAD_TESTS_README_PRELUDE_H
#define TGALOAD_TESTS_README_PRELUDE_H

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#ifdef __cplusplus
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tgaload/tgaload.h"
#else
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#endif

#include "tgaload/opengl_c.h"

#endif
