// The block encoders' inside: one 4 x 4 block at a time, its pixels already
// gathered channel by channel, and the blocks of a record walked by
// targa_blocks.cpp.

#ifndef TGALOAD_SRC_BLOCKS_BLOCK_ENCODE_H
#define TGALOAD_SRC_BLOCKS_BLOCK_ENCODE_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// A block's 16 texels, row by row, channel by channel. `weight` is 1 for a
// texel of the image and 0 for one past its edge; those slots hold copies of
// the nearest texels of the image, so that the extremes of a channel are
// those of the image's texels.
struct ColourBlock {
  alignas(32) std::int16_t red[16];
  alignas(32) std::int16_t green[16];
  alignas(32) std::int16_t blue[16];
  alignas(32) std::int16_t weight[16];
};

// One channel of a block, the slots past the edge filled as above (a
// channel's fit needs only its extremes, so it carries no weights).
struct ChannelBlock {
  alignas(16) std::uint8_t value[16];
};

// The colour blocks are encoded `group` at a time.
constexpr int group = 4;

// The 8 bytes of a BC1 block of four colours for each of `group` blocks,
// `stride` bytes apart at `out`: the two 5-6-5 endpoints, the first above
// the second (or both equal and every selector 0), then 2 bits a texel;
// `thorough` adds the last, priced pass to each fit.
void encodeColourBlocks(const ColourBlock* blocks, std::uint8_t* out,
                        std::size_t stride, bool thorough);

// The 8 bytes of a BC4 block of eight values: the endpoints, the first the
// largest value (or both the block's one value), then 3 bits a texel.
void encodeChannelBlock(const ChannelBlock& block, std::uint8_t* out);

}  // namespace tgaload_detail

#endif
