// Pixels of 1 to 3 bytes widened to 4 in place: a byte shuffle where the
// processor has one, one pixel at a time otherwise.

#ifndef TGALOAD_SRC_DECODE_PIXEL_WIDEN_H
#define TGALOAD_SRC_DECODE_PIXEL_WIDEN_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// Widens `count` pixels of `bytes` (1 to 3) bytes at `in` to 4 bytes at
// `out`, which is `in` itself (holding 4 * count bytes) or a buffer that
// does not overlap it; works from the last pixel to the first. 3-byte colour
// gets alpha 255, grey L becomes (L, L, L, 255) or, when `greyIsAlpha`,
// (0, 0, 0, L), and grey-alpha L, A becomes (L, L, L, A).
void widenToFour(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 std::int32_t bytes, bool greyIsAlpha);

}  // namespace tgaload_detail

#endif
