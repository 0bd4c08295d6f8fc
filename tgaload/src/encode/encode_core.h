// The encoder's inside, shared by encodeTargaMemory and writeTargaFile: the
// check of a record and its options, and the whole file written into a sink
// that either is a caller's buffer or drains into a file.

#ifndef TGALOAD_SRC_ENCODE_ENCODE_CORE_H
#define TGALOAD_SRC_ENCODE_ENCODE_CORE_H

#include <cstddef>
#include <cstdint>

#include "tgaload/decode.h"

namespace tgaload_detail {

// Where encoded bytes go: [at, end) is the room left. When it runs short,
// makeRoom is asked for at least `needed` bytes: a file sink writes out what
// it holds and starts again at the front; a memory sink has none to give.
// A sink that fails to write sets `failed`.
struct ByteSink {
  std::uint8_t* at;
  std::uint8_t* end;
  bool (*makeRoom)(ByteSink& sink, std::size_t needed);
  void* context;
  bool failed;
};

// ok when the record and options can be written; invalidImageRecord
// otherwise.
TargaStatus checkWritable(const TargaImage& image,
                          const TargaWriteOptions& options);

// The most bytes one row's pixel data can take.
std::size_t rowBound(const TargaImage& image, const TargaWriteOptions& options);

// Writes the whole file of a checked record into `sink`: ok, bufferTooSmall
// when the sink has no room left, writeFailed when it failed to write, or
// outOfMemory.
TargaStatus encodeTarga(const TargaImage& image,
                        const TargaWriteOptions& options, ByteSink& sink);

}  // namespace tgaload_detail

#endif
