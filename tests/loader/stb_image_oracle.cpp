// The independent decoder the oracle test compares against: Debian's
// stb_image, TGA support only, compiled here once.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb_image.h>
