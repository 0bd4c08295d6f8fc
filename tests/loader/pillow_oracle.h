// Pillow, from Debian's python3-pil, run by the system's Python
// (/usr/bin/python3, whatever python3 comes first on the search path): an
// outside writer of TGA files and an independent decoder of them.

#ifndef TGALOAD_TESTS_PILLOW_ORACLE_H
#define TGALOAD_TESTS_PILLOW_ORACLE_H

#include <string>

#include "tga_writer.h"

// True when /usr/bin/python3 imports Pillow.
bool pillowAvailable();

// Writes `rgba` (width x height pixels, top row first) with Pillow as the
// TGA fixture `name`, in `mode`: "RGB", "RGBA", "L", "LA", or "P" (quantised
// to a colour map). Run-length encoded when `runLength`; rows stored from the
// top when `topFirst`, from the bottom otherwise. Returns the fixture's path,
// empty on failure.
std::string writeTgaWithPillow(const Bytes& rgba, int width, int height,
                               const char* mode, bool runLength, bool topFirst,
                               const std::string& name);

// Pillow's mode for pixels of `channels` bytes: "L", "LA", "RGB", "RGBA".
const char* pillowMode(int channels);

// Pillow's decode of the TGA file at `path` as `mode` ("RGB", "RGBA", "L" or
// "LA"; a colour-mapped image is converted to it, any other mode is a
// failure): the picture as it is meant to be seen, top row first, every row
// left to right. Empty on failure.
Bytes decodeTgaWithPillow(const std::string& path, const char* mode);

#endif  // TGALOAD_TESTS_PILLOW_ORACLE_H
