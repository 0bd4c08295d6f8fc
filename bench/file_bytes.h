// A whole file read into memory, for the decoders timed from memory, and
// the reads of the floors.

#ifndef TGALOAD_BENCH_FILE_BYTES_H
#define TGALOAD_BENCH_FILE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const char* path);

// Reads up to `count` bytes from a descriptor, taking short reads up again;
// fewer only at the end of the file or on an error.
std::size_t readFully(int descriptor, std::uint8_t* out, std::size_t count);

#endif  // TGALOAD_BENCH_FILE_BYTES_H
