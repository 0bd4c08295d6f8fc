// The run-length packet loop for the stretch of data where neither the input
// nor the buffer can run out: no checks per packet, and stores in whole
// vectors that may run past a packet's pixels into bytes the packets after
// it overwrite.

#ifndef TGALOAD_SRC_DECODE_PACKET_STRETCH_H
#define TGALOAD_SRC_DECODE_PACKET_STRETCH_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// The loop reads at most stretchInputBytes from the start of a packet and
// writes at most stretchOutputBytes from the start of its pixels, whatever
// the packet's length: for 1- to 4-byte pixels, the longest packet and 96
// bytes more.
constexpr std::size_t stretchSlackBytes = 96;
constexpr std::size_t stretchInputBytes(std::int32_t bytesPerPixel) {
  return 1 + 128 * static_cast<std::size_t>(bytesPerPixel) + stretchSlackBytes;
}
constexpr std::size_t stretchOutputBytes(std::int32_t bytesPerPixel) {
  return 128 * static_cast<std::size_t>(bytesPerPixel) + stretchSlackBytes;
}

struct Stretch {
  const std::uint8_t* in;      // the next packet
  const std::uint8_t* inLast;  // the last place a packet may start
  std::uint8_t* out;           // where its pixels go
  std::uint8_t* outLast;       // the last place they may start
};

// Stores the `count` pixels of one packet exactly: a run of the pixel at
// `values`, or the `count` pixels there, blue and red exchanged in 3- and
// 4-byte pixels unless `fileOrder`. `size` is 1 to 32.
void storePacket(std::uint8_t* out, const std::uint8_t* values, bool run,
                 std::size_t count, std::int32_t size, bool fileOrder);

// Decodes packets of 1- to 4-byte pixels while `in` and `out` are at most
// their last places, with blue and red exchanged in 3- and 4-byte pixels
// unless `fileOrder`; leaves `in` and `out` after the last packet decoded.
void decodeStretch(Stretch& stretch, std::int32_t bytesPerPixel,
                   bool fileOrder);

}  // namespace tgaload_detail

#endif
