// A decode from a pipe that a thread of its own fills: a file whose size is
// not known. On Linux the pipe opens by its name under /proc
// (pipe_decode.cpp); on Windows it is a named pipe (pipe_decode_windows.cpp).

#ifndef TGALOAD_TESTS_PIPE_DECODE_H
#define TGALOAD_TESTS_PIPE_DECODE_H

#include <cstddef>

#include "decode_results.h"

// Decodes the first `length` bytes of `bytes` from a pipe, so the buffer
// grows with the data that arrives, and a decode that reads on after the
// pixel data waits for the writer to close the pipe.
DecodeResult decodeFromPipe(const Bytes& bytes, std::size_t length,
                            LoadFlags flags, const TargaDecodeOptions& options);

#endif  // TGALOAD_TESTS_PIPE_DECODE_H
