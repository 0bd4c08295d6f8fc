// Where the decoder's bytes come from: a stdio stream or a block of memory,
// behind the few operations the readers need.

#ifndef TGALOAD_SRC_DECODE_BYTE_SOURCE_H
#define TGALOAD_SRC_DECODE_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tgaload_detail {

struct ByteSource {
  std::FILE* file;            // the stream, or null for memory
  const std::uint8_t* begin;  // memory: the bytes
  std::size_t size;           // memory: how many
  std::size_t at;             // memory: the next byte to read
};

inline ByteSource fileSource(std::FILE* file) { return {file, nullptr, 0, 0}; }

inline ByteSource memorySource(const void* data, std::size_t size) {
  return {nullptr, static_cast<const std::uint8_t*>(data), size, 0};
}

// Reads up to `count` bytes into `out`; fewer only at the end of the data or
// on a read error. A read interrupted by a signal is taken up again.
std::size_t readBytes(ByteSource& source, void* out, std::size_t count);

// Reads one stream; as readBytes.
std::size_t readStream(std::FILE* file, void* out, std::size_t count);

// Moves `count` bytes on (by seeking where the stream allows, otherwise by
// reading and dropping them); past the end of the data it stops there.
void skipBytes(ByteSource& source, std::uint64_t count);

// Bytes from the position to the end, where that is known for certain: for
// memory always; for a stream only when it is a regular file that reports a
// non-zero size (files under /proc report 0 yet hold data, and a pipe has
// no size). Otherwise -1.
std::int64_t knownBytesLeft(const ByteSource& source);

// True when the stream has a position (a pipe has none).
bool canSeek(std::FILE* file);

// Opens `path` for reading, close-on-exec, taking an interrupted open up
// again. Null when it cannot be opened.
std::FILE* openForReading(const char* path);

}  // namespace tgaload_detail

#endif
