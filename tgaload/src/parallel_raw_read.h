// Raw pixel data of a large image read from a regular file on two threads:
// the caller's and one more. Each reads a chunk at a time with positioned
// reads and converts the chunk while it is still in its own processor's
// cache, so the exchange costs next to nothing and the two together move
// the data faster than one thread can.

#ifndef TGALOAD_SRC_PARALLEL_RAW_READ_H
#define TGALOAD_SRC_PARALLEL_RAW_READ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tgaload_detail {

// What a parallel read did.
enum class ParallelRead {
  notDone,   // nothing read: the stream is no regular file, the process has
             // one processor to run on, or no thread could be made
  complete,  // all `size` bytes read and converted
  cutShort   // the file ended early: what it held is read and converted, a
             // last partial pixel included (its missing bytes stay zero)
};

// Reads `size` bytes of raw pixels from the stream's position into
// `pixels` and converts them to OpenGL order, `chunkBytes` (a multiple of
// the pixel size) at a time. Once read, the stream is left right after the
// pixel data, or at the end of a file that ended early.
ParallelRead readRawInParallel(std::uint8_t* pixels, std::size_t size,
                               std::int32_t bytesPerPixel,
                               std::size_t chunkBytes, std::FILE* file);

}  // namespace tgaload_detail

#endif
