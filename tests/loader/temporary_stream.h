// Streams holding given bytes, for tests that hand the loader's readers a
// FILE: a seekable temporary file, removed when it is closed, or a pipe,
// which has no position.

#ifndef TGALOAD_TESTS_TEMPORARY_STREAM_H
#define TGALOAD_TESTS_TEMPORARY_STREAM_H

#include <cstdio>

#include "tga_writer.h"

// A new empty file open for reading and writing, removed when it is closed:
// std::tmpfile(), except on Windows, whose tmpfile names files in a sequence
// that another process may take at the same time; there a file of this
// process's fixture directory. Null when none could be made.
std::FILE* temporaryFile();

// A stream holding `bytes`, at its start; null when no temporary file could
// be made. The caller closes it.
std::FILE* streamOf(const Bytes& bytes);

// The read end of a pipe that already holds `bytes` and has no writer left,
// as a stream that cannot seek; null on failure. `bytes` must fit in a pipe
// of 1 MiB. The caller closes it.
std::FILE* pipeStreamOf(const Bytes& bytes);

#endif  // TGALOAD_TESTS_TEMPORARY_STREAM_H
