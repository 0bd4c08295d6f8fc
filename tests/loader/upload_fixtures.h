// Small images for the upload tests, in a compatibility and in a core-profile
// context: 4 x 2 true colour at 24 and 32 bits and greyscale, 3 x 3 true
// colour (rows of 9 bytes, no multiple of 4) and an empty 0 x 5 image, each
// with the pixels a load leaves in the record.

#ifndef TGALOAD_TESTS_UPLOAD_FIXTURES_H
#define TGALOAD_TESTS_UPLOAD_FIXTURES_H

#include <string>

#include "tga_writer.h"

enum class Kind { rgb, rgba, grey, oddRgb, empty };

struct Fixture {
  std::string path;
  Bytes loaded;  // the record's pixels after the load: blue and red exchanged
};

// The image of `kind`, its bytes differing from their neighbours', written
// to a fixture named after the kind.
Fixture fixture(Kind kind);

#endif  // TGALOAD_TESTS_UPLOAD_FIXTURES_H
