// Pixel buffers: how the decoder gets the memory it fills. The benchmark's
// limit gets its buffers here too, so that both pay the same for fresh
// memory.

#ifndef TGALOAD_SRC_BASE_PIXEL_ALLOCATION_H
#define TGALOAD_SRC_BASE_PIXEL_ALLOCATION_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// Advises huge pages for the untouched 2 MiB-aligned part of a large
// buffer: one fault for 2 MiB instead of 512 when it is first written.
void adviseHugePages(std::uint8_t* buffer, std::size_t size);

// A pixel buffer of `size` bytes, not zeroed, released with free(); large
// ones with huge pages advised. Null when the memory is refused.
std::uint8_t* allocatePixels(std::size_t size);

}  // namespace tgaload_detail

#endif
