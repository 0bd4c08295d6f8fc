// Small images for the upload tests, in a compatibility and in a core-profile
// context: 4 x 2 true colour at 24 and 32 bits, greyscale at 8 and 16 bits
// (luminance-alpha), 3 x 3 true colour (rows of 9 bytes, no multiple of 4)
// and an empty 0 x 5 image, each with the pixels a load leaves in the
// record.

#ifndef TGALOAD_TESTS_UPLOAD_FIXTURES_H
#define TGALOAD_TESTS_UPLOAD_FIXTURES_H

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "tga_writer.h"
#include "tgaload/tgaload.h"

enum class Kind { rgb, rgba, grey, oddRgb, empty, greyAlpha };

struct Fixture {
  std::string path;
  Bytes loaded;  // the record's pixels after the load: blue and red exchanged
};

// The image of `kind`, its bytes differing from their neighbours', written
// to a fixture named after the kind.
Fixture fixture(Kind kind);

// An expected GL_TEXTURE_INTERNAL_FORMAT standing for "a compressed format of
// the implementation's choosing": Mesa answers a generic compressed request
// with a specific format (S3TC for colour, LATC or RGTC for one channel) and
// GL_TEXTURE_COMPRESSED true.
constexpr GLint compressed = -1;

// A record of `format` over pixels of its own, each byte differing from its
// neighbours (not in steps of one size: a filter or a swizzle that takes the
// wrong byte shows).
struct Record {
  Bytes pixels;
  TargaImage image{};
};
Record record(std::uint32_t format, int bytesPerPixel, int width, int height);

// A fresh texture name, bound to GL_TEXTURE_2D.
GLuint bindFreshTexture();

// Expects level 0 of the bound texture to hold `expected` as its internal
// format, or any compressed one for `compressed`.
void expectLevelZeroFormat(GLint expected);

#endif  // TGALOAD_TESTS_UPLOAD_FIXTURES_H
