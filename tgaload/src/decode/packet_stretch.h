// Run-length packets: the one reading of a packet's header, the exact store
// of one packet, and the packet loop for the stretch of data where neither
// the input nor the buffer can run out: no checks per packet, and stores in
// whole vectors that may run past a packet's pixels into bytes the packets
// after it overwrite.

#ifndef TGALOAD_SRC_DECODE_PACKET_STRETCH_H
#define TGALOAD_SRC_DECODE_PACKET_STRETCH_H

#include <cstddef>
#include <cstdint>

namespace tgaload_detail {

// A packet as its header byte gives it: a run (one pixel, repeated) or raw
// pixels, 1 to 128 of them, of which `pixels` are stored.
struct Packet {
  bool run;
  std::size_t pixels;      // the header's count, or `room` if fewer
  std::size_t valueBytes;  // bytes after the header: the run's one pixel,
                           // or each pixel stored
};

// The packet whose header is `header`, storing no more than `room` pixels of
// `pixelSize` bytes: a malformed packet may claim more than the image has
// left. Every packet loop reads its headers here.
inline Packet packetOf(std::uint8_t header, std::size_t room,
                       std::size_t pixelSize) {
  const std::size_t count = (header & 0x7Fu) + 1;
  const bool run = (header & 0x80u) != 0;
  const std::size_t pixels = count < room ? count : room;
  return {run, pixels, (run ? 1 : pixels) * pixelSize};
}

// Stores the pixels of `packet` exactly, its values at `values` (the bytes
// after its header), blue and red exchanged in 3- and 4-byte pixels unless
// `fileOrder`. `size` is 1 to 32.
void storePacket(std::uint8_t* out, const std::uint8_t* values,
                 const Packet& packet, std::int32_t size, bool fileOrder);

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

// Decodes packets of 1- to 4-byte pixels while `in` and `out` are at most
// their last places, with blue and red exchanged in 3- and 4-byte pixels
// unless `fileOrder`; leaves `in` and `out` after the last packet decoded.
void decodeStretch(Stretch& stretch, std::int32_t bytesPerPixel,
                   bool fileOrder);

}  // namespace tgaload_detail

#endif
