// Raw pixels to four channels in one pass: no copy of the file's pixels in
// the pixel buffer first, and no second pass over all of it.

#include "decode/widened_read.h"

#include <algorithm>
#include <cstdlib>

#include "base/release_on_exit.h"

namespace tgaload_detail {

PixelRead readRawWidened(ByteSource& source, std::uint8_t* out,
                         std::size_t count, Widening widening) {
  const auto size = static_cast<std::size_t>(bytesBeforeWidening(widening));
  if (inMemory(source)) {
    if (source.size - source.at < count * size) return PixelRead::endsEarly;
    widenPixels(source.begin + source.at, out, count, widening);
    source.at += count * size;
    return PixelRead::complete;
  }
  // Whole pixels a block, small enough to stay in the cache.
  const std::size_t blockPixels = inputChunkBytes / size;
  auto* block = static_cast<std::uint8_t*>(
      std::malloc(std::min(count, blockPixels) * size));
  const FreeOnExit<std::uint8_t> ownBlock(block);
  if (!block && count > 0) return PixelRead::outOfMemory;
  for (std::size_t done = 0; done < count;) {
    const std::size_t pixels = std::min(count - done, blockPixels);
    if (readBytes(source, block, pixels * size) != pixels * size)
      return PixelRead::endsEarly;
    widenPixels(block, out + done * 4, pixels, widening);
    done += pixels;
  }
  return PixelRead::complete;
}

}  // namespace tgaload_detail
