// The pixel readers behind both the public readers and the decoder: raw and
// run-length data from a byte source into a buffer that may grow as the
// data arrives.

#ifndef TGALOAD_SRC_DECODE_PIXEL_READER_H
#define TGALOAD_SRC_DECODE_PIXEL_READER_H

#include <cstddef>
#include <cstdint>

#include "base/byte_source.h"
#include "base/pixel_allocation.h"

namespace tgaload_detail {

// Every pixel buffer is allocated this many bytes longer than its image,
// and an empty image still gets a buffer: GLU's mipmap scaling has been seen
// to read one pixel past the end of the image it scales.
constexpr std::size_t pixelSlackBytes = 4;

// The buffer being filled: `size` bytes in the end, of which `capacity` are
// allocated so far (all of them when the caller allocated the buffer).
struct PixelBuffer {
  std::uint8_t* data;
  std::size_t capacity;
  std::size_t size;
  std::int32_t bytesPerPixel;  // 1 to 32; 3 and 4 are turned into RGB(A)
  bool fileOrder;              // 3 and 4 keep the file's B,G,R(,A) instead
};

// Makes room for at least `needed` bytes (at most `size`), at least doubling
// what is allocated, so a stream of unknown length is never allocated much
// ahead of what it has delivered. False when the memory is refused (the
// buffer is then as it was).
bool reservePixels(PixelBuffer& buffer, std::size_t needed);

// Run-length data is read from a stream this many bytes at a time: a whole
// number of pages, and few enough that the block it is read into stays
// below the size from which malloc maps fresh memory for every request.
constexpr std::size_t inputChunkBytes = std::size_t{120} * 1024;

enum class PixelRead { complete, endsEarly, outOfMemory };

// Raw pixels, read a chunk at a time and turned into OpenGL order while in
// the cache. On endsEarly the bytes that arrived are converted (a last
// partial pixel too, its missing bytes as the buffer had them).
PixelRead readRawPixels(ByteSource& source, PixelBuffer& buffer);

// Run-length packets until the buffer is full. A stream is read in blocks
// and left right after the last packet; one without a position is read a
// packet at a time, so nothing past the data is taken from it.
PixelRead readRunLengthPixels(ByteSource& source, PixelBuffer& buffer);

}  // namespace tgaload_detail

#endif
