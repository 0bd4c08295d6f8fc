// Where the decoder's bytes come from: a stdio stream or a block of memory,
// behind the few operations the readers need.

#ifndef TGALOAD_SRC_BASE_BYTE_SOURCE_H
#define TGALOAD_SRC_BASE_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/release_on_exit.h"

namespace tgaload_detail {

// One of three kinds: a stdio stream the caller owns, a descriptor the
// decoder opened itself (and may read past the data, since it closes it
// after), or a block of memory.
struct ByteSource {
  std::FILE* file;            // the stream, or null
  int descriptor;             // the descriptor, or -1
  const std::uint8_t* begin;  // memory: the bytes
  std::size_t size;           // memory: how many
  std::size_t at;             // memory: the next byte; descriptor: bytes read
  // Descriptor: the size of a regular file that reports one, found when it
  // was opened; else -1.
  std::int64_t fileSize;
};

inline ByteSource fileSource(std::FILE* file) {
  return {file, -1, nullptr, 0, 0, -1};
}

inline ByteSource memorySource(const void* data, std::size_t size) {
  return {nullptr, -1, static_cast<const std::uint8_t*>(data), size, 0, -1};
}

inline bool inMemory(const ByteSource& source) {
  return !source.file && source.descriptor < 0;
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
// memory always; for a descriptor only when it is a regular file that
// reported a non-zero size when it was opened (files under /proc report 0
// yet hold data, and a pipe has no size). Otherwise, a stream included, -1.
std::int64_t knownBytesLeft(const ByteSource& source);

// True when the source has a position: memory, and streams and descriptors
// that can seek (a pipe, a FIFO or a terminal cannot).
bool canSeek(const ByteSource& source);

// Opens `path` for reading, close-on-exec, taking an interrupted open up
// again, as a descriptor source (which may be read ahead: nothing reads the
// file after the decoder). False when the path cannot be opened as a file:
// missing, unreadable, or a directory. Not a cancellation point, and a FIFO
// opens without waiting for its writer: give the source its owner
// (CloseOnExit), then call waitForWriter before the first read.
bool openFileSource(const char* path, ByteSource& source);

// Waits until a FIFO that openFileSource opened has a writer and data or
// the end of it (platform_io.h); at once for a file that reported its size.
// A cancellation point.
void waitForWriter(const ByteSource& source);

// Closes what openFileSource opened. Not a cancellation point: a cancel
// acted on here could leave the descriptor open.
void closeFileSource(ByteSource& source);

// Closes a source that openFileSource opened when the scope ends, a
// cancelled thread's unwinding included.
using CloseOnExit = ReleaseOnExit<ByteSource, closeFileSource>;

}  // namespace tgaload_detail

#endif
