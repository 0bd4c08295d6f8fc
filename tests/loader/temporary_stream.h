// A seekable stream holding given bytes, for tests that hand the loader's
// readers a FILE: a temporary file, removed when it is closed.

#ifndef TGALOAD_TESTS_TEMPORARY_STREAM_H
#define TGALOAD_TESTS_TEMPORARY_STREAM_H

#include <cstdio>

#include "tga_writer.h"

// A stream holding `bytes`, at its start; null when no temporary file could
// be made. The caller closes it.
std::FILE* streamOf(const Bytes& bytes);

#endif  // TGALOAD_TESTS_TEMPORARY_STREAM_H
