// Pixel buffers on Windows: the C runtime's heap, whatever the size. Aligned
// or VirtualAlloc memory measured no faster (bench/README.md), and it would
// need a release of its own, which free() and realloc() do not know.

#include <cstdlib>

#include "base/pixel_allocation.h"

namespace tgaload_detail {

std::uint8_t* allocatePixels(std::size_t size) {
  return static_cast<std::uint8_t*>(std::malloc(size));
}

// Windows gives large pages only to a process with a privilege for them.
void adviseHugePages(std::uint8_t*, std::size_t) {}

}  // namespace tgaload_detail
