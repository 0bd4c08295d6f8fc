// What the README's examples take for granted: the standard headers they
// use and tgaload's headers, and the newer OpenGL entry points declared
// where an example includes GL/glext.h (as a program on Linux may ask for
// them). OpenGL's headers themselves are not here: an example that uses
// OpenGL includes them, as a program must, since tgaload's headers do not.

#ifndef TGALOAD_TESTS_README_PRELUDE_H
#define TGALOAD_TESTS_README_PRELUDE_H

#define GL_GLEXT_PROTOTYPES 1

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
