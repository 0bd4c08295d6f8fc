// A whole file read into memory, for the decoders timed from memory.

#ifndef TGALOAD_BENCH_FILE_BYTES_H
#define TGALOAD_BENCH_FILE_BYTES_H

#include <cstdint>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const char* path);

#endif  // TGALOAD_BENCH_FILE_BYTES_H
