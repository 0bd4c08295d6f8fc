// The outside writer the writer's output is measured against: Debian's
// stb_image_write, compiled here once.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
