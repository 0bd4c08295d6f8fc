// Pixel buffers from malloc, large ones laid out for huge pages.

#include "base/pixel_allocation.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tgaload_detail {

// A transparent huge page on x86-64 (and on arm64 with 4 KiB pages).
constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

void adviseHugePages([[maybe_unused]] std::uint8_t* buffer,
                     [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (size < 4 * hugePageBytes) return;
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  std::uint8_t* first =
      buffer + (hugePageBytes - start % hugePageBytes) % hugePageBytes;
  std::uint8_t* last = buffer + size - (start + size) % hugePageBytes;
  if (last > first)
    madvise(first, static_cast<std::size_t>(last - first), MADV_HUGEPAGE);
#endif
}

std::uint8_t* allocatePixels(std::size_t size) {
  // Buffers this large come from fresh pages on every load (the allocator
  // maps them rather than reuse freed memory). Starting one on a huge-page
  // boundary makes all of it but the last partial huge page huge pages,
  // instead of leaving up to 2 MiB at either end to fault in 4 KiB at a
  // time.
  constexpr std::size_t alignedFrom = std::size_t{32} << 20;
  void* buffer = nullptr;
  if (size >= alignedFrom) {
    if (posix_memalign(&buffer, hugePageBytes, size) != 0) buffer = nullptr;
  } else {
    buffer = std::malloc(size);
  }
  if (buffer) adviseHugePages(static_cast<std::uint8_t*>(buffer), size);
  return static_cast<std::uint8_t*>(buffer);
}

}  // namespace tgaload_detail
