// Pixel data reader: raw and run-length encoded TGA pixel data into a
// buffer, blue-green-red turned into red-green-blue.
//
// Raw data is read straight into the buffer a chunk at a time and each
// chunk converted while it is still in the cache. Run-length data is read
// in blocks and decoded from memory (or decoded where it lies, for a source
// in memory) in one pass, blue and red exchanged on the way; the packet
// loop for the long stretch where nothing can run out is in
// packet_stretch.cpp.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/release_on_exit.h"
#include "decode/packet_stretch.h"
#include "decode/pixel_reader.h"
#include "pixels/pixel_order.h"
#include "tgaload/decode.h"

namespace tgaload_detail {
namespace {

// Raw data is read and converted this many bytes at a time: a multiple of
// 12 KiB, so every chunk starts at a whole pixel of either size and on a
// page boundary of the buffer; large, since each read has a fixed cost.
constexpr std::size_t rawChunkBytes = std::size_t{12} * 1024 * 85;

// A stream of unknown length gets this much buffer first.
constexpr std::size_t firstGrowthBytes = std::size_t{64} * 1024;

// The widest pixel a depth byte can claim (255 / 8 bytes, rounded up).
constexpr std::int32_t widestPixel = 32;

// The longest packet: a header byte and 128 pixels of the widest kind.
constexpr std::size_t longestPacket = 1 + std::size_t{128} * widestPixel;

// Block reads land at an address congruent with the stream position modulo
// this: some processors copy much slower when the destination sits a few
// bytes past the source within a page.
constexpr std::size_t readAlignment = 64;

constexpr std::size_t blockBytes =
    longestPacket + readAlignment + inputChunkBytes;

// Puts the whole pixels within `bytes` bytes at `in` into the buffer's
// order at `out` (`in` itself, or a buffer that does not overlap it).
void orderPixels(const PixelBuffer& buffer, const std::uint8_t* in,
                 std::uint8_t* out, std::size_t bytes) {
  if (!buffer.fileOrder)
    convertPixels(in, out, bytes, buffer.bytesPerPixel);
  else if (in != out && bytes > 0)
    std::memcpy(out, in, bytes);
}

// As convertArrived, in the buffer's order.
void orderArrived(const PixelBuffer& buffer, std::uint8_t* chunk,
                  std::size_t arrived, std::size_t wanted) {
  if (!buffer.fileOrder)
    convertArrived(chunk, arrived, wanted, buffer.bytesPerPixel);
}

// Run-length input: a window of bytes, refilled from a stream into a block
// of its own, or the whole of a source in memory.
struct PacketInput {
  ByteSource* source;   // null when the window is all there is
  std::uint8_t* block;  // the refill block (blockBytes)
  const std::uint8_t* window;
  std::size_t at;   // next unread byte of the window
  std::size_t end;  // one past the last byte of the window
  long position;    // stream position of `end`, or -1 when none
  bool exhausted;   // nothing more to read
  std::size_t pixelSize;
};

// The fewest bytes that packets storing `imageLeft` more bytes of the image
// can take: one header and one pixel for every 128 pixels.
std::size_t leastPacketBytes(const PacketInput& input, std::size_t imageLeft) {
  const std::size_t pixels = imageLeft / input.pixelSize;
  return (pixels + 127) / 128 * (1 + input.pixelSize);
}

// Keeps the unread bytes and reads more behind them: up to a chunk from a
// stream with a position; from one without (a pipe, whose bytes after the
// image belong to the caller), no more than the packet needs or the rest of
// the image must take (`imageLeft`: bytes of the image still to store, from
// the packet at `at` on), so a read neither waits for data that never comes
// nor takes what follows the image.
void refill(PacketInput& input, std::size_t needed, std::size_t imageLeft) {
  const std::size_t kept = input.end - input.at;
  std::size_t start = longestPacket;
  if (input.position >= 0) {
    const auto address = reinterpret_cast<std::uintptr_t>(input.block + start);
    const auto wanted = static_cast<std::uintptr_t>(input.position);
    start += (wanted - address) % readAlignment;
  }
  std::memmove(input.block + start - kept, input.window + input.at, kept);
  input.window = input.block;
  input.at = start - kept;
  const std::size_t room =
      input.position >= 0
          ? std::min(inputChunkBytes, blockBytes - start)
          : std::min(
                std::max(needed, leastPacketBytes(input, imageLeft)) - kept,
                blockBytes - start);
  const std::size_t got = readBytes(*input.source, input.block + start, room);
  input.end = start + got;
  if (input.position >= 0) input.position += static_cast<long>(got);
  if (got < room) input.exhausted = true;
}

// True when the window holds `needed` unread bytes, after a refill if it
// must (`imageLeft` as for refill).
bool hasBytes(PacketInput& input, std::size_t needed, std::size_t imageLeft) {
  if (input.end - input.at >= needed) return true;
  if (!input.exhausted) refill(input, needed, imageLeft);
  return input.end - input.at >= needed;
}

// True when a refill can add to the window ahead of need: a stream with a
// position, not yet at its end.
bool canReadAhead(const PacketInput& input) {
  return input.source && input.position >= 0 && !input.exhausted;
}

// Decodes packets in file order, blue and red exchanged on the way (unless
// the buffer keeps the file's order). Where the window surely holds a whole
// packet and the buffer surely has room for its pixels, a loop without
// checks takes them; the rest go one at a time, every check made. Ends with
// the packet that fills the image, or stops at a packet the input does not
// hold in full: nothing of it is stored, and what the loop without checks
// wrote past the last packet stored is zeroed again.
PixelRead decodePackets(PixelBuffer& buffer, PacketInput& input) {
  const std::int32_t size = buffer.bytesPerPixel;
  const auto pixelSize = static_cast<std::size_t>(size);
  const bool stretches = size <= 4;
  std::size_t position = 0;
  bool stretched = false;
  PixelRead outcome = PixelRead::complete;
  while (position < buffer.size) {
    const std::size_t room = std::min(buffer.capacity, buffer.size) - position;
    if (stretches && room >= stretchOutputBytes(size)) {
      if (input.end - input.at < stretchInputBytes(size) && canReadAhead(input))
        refill(input, 0, buffer.size - position);
      const std::size_t held = input.end - input.at;
      if (held >= stretchInputBytes(size)) {
        Stretch stretch{
            input.window + input.at,
            input.window + input.end - stretchInputBytes(size),
            buffer.data + position,
            buffer.data + position + room - stretchOutputBytes(size)};
        decodeStretch(stretch, size, buffer.fileOrder);
        input.at = static_cast<std::size_t>(stretch.in - input.window);
        position = static_cast<std::size_t>(stretch.out - buffer.data);
        stretched = true;
        continue;
      }
    }
    if (!hasBytes(input, 1, buffer.size - position)) {
      outcome = PixelRead::endsEarly;
      break;
    }
    const Packet packet =
        packetOf(input.window[input.at], (buffer.size - position) / pixelSize,
                 pixelSize);
    const std::size_t length = 1 + packet.valueBytes;
    const std::size_t stored = packet.pixels * pixelSize;
    if (!hasBytes(input, length, buffer.size - position)) {
      outcome = PixelRead::endsEarly;
      break;
    }
    if (!reservePixels(buffer, position + stored)) {
      outcome = PixelRead::outOfMemory;
      break;
    }
    storePacket(buffer.data + position, input.window + input.at + 1, packet,
                size, buffer.fileOrder);
    input.at += length;
    position += stored;
  }
  // The loop without checks may have written past the last packet stored.
  if (outcome != PixelRead::complete && stretched) {
    const std::size_t end = std::min(buffer.capacity, buffer.size);
    std::memset(buffer.data + position, 0,
                std::min(end - position, stretchOutputBytes(size)));
  }
  return outcome;
}

}  // namespace

bool reservePixels(PixelBuffer& buffer, std::size_t needed) {
  if (needed <= buffer.capacity) return true;
  std::size_t capacity = std::max(
      {needed, buffer.capacity * 2, std::min(buffer.size, firstGrowthBytes)});
  capacity = std::min(std::max(capacity, std::size_t{1}),
                      std::max(buffer.size, std::size_t{1}));
  void* grown = std::realloc(buffer.data, capacity);
  if (!grown) return false;
  buffer.data = static_cast<std::uint8_t*>(grown);
  buffer.capacity = capacity;
  return true;
}

PixelRead readRawPixels(ByteSource& source, PixelBuffer& buffer) {
  const std::int32_t size = buffer.bytesPerPixel;
  const auto pixelSize = static_cast<std::size_t>(size);
  if (inMemory(source) && buffer.capacity >= buffer.size) {
    // From memory: converted on the way into the buffer, in one pass.
    const std::size_t got = std::min(buffer.size, source.size - source.at);
    const std::uint8_t* in = source.begin + source.at;
    source.at += got;
    if (got == buffer.size) {
      orderPixels(buffer, in, buffer.data, got);
      return PixelRead::complete;
    }
    std::memcpy(buffer.data, in, got);
    orderArrived(buffer, buffer.data, got, buffer.size);
    return PixelRead::endsEarly;
  }
  // Pixels stored as read need no pass of their own: one read takes them.
  const bool converts = !buffer.fileOrder && (pixelSize == 3 || pixelSize == 4);
  const std::size_t chunkBytes = converts ? rawChunkBytes : buffer.size;
  for (std::size_t offset = 0; offset < buffer.size;) {
    // Whole pixels: the chunk size and what is left are multiples of it.
    std::size_t wanted = std::min(chunkBytes, buffer.size - offset);
    if (buffer.capacity < buffer.size) {
      // Growing with the data: ask for no more than has arrived so far.
      wanted = std::min(wanted, std::max(offset, firstGrowthBytes));
      wanted = std::max(wanted - wanted % pixelSize, pixelSize);
    }
    if (!reservePixels(buffer, offset + wanted)) return PixelRead::outOfMemory;
    std::uint8_t* chunk = buffer.data + offset;
    const std::size_t got = readBytes(source, chunk, wanted);
    orderArrived(buffer, chunk, got, wanted);
    if (got != wanted) return PixelRead::endsEarly;
    offset += wanted;
  }
  return PixelRead::complete;
}

PixelRead readRunLengthPixels(ByteSource& source, PixelBuffer& buffer) {
  if (buffer.size == 0) return PixelRead::complete;
  if (inMemory(source)) {
    PacketInput input{nullptr,     nullptr, source.begin, source.at,
                      source.size, -1,      true,         0};
    const PixelRead outcome = decodePackets(buffer, input);
    source.at = input.at;
    return outcome;
  }
  auto* block = static_cast<std::uint8_t*>(std::malloc(blockBytes));
  const FreeOnExit<std::uint8_t> ownBlock(block);
  if (!block) return PixelRead::outOfMemory;
  // A source without a position is read no further than the image's
  // packets; one with a position is read ahead in blocks (a stream is moved
  // back after; a descriptor of the decoder's own is closed after).
  long position = -1;
  if (canSeek(source))
    position =
        source.file ? std::ftell(source.file) : static_cast<long>(source.at);
  PacketInput input{
      &source, block,    block, 0,
      0,       position, false, static_cast<std::size_t>(buffer.bytesPerPixel)};
  const PixelRead outcome = decodePackets(buffer, input);
  // Leave a stream right after the last packet.
  const std::size_t unread = input.end - input.at;
  if (source.file && outcome == PixelRead::complete && unread > 0)
    std::fseek(source.file, -static_cast<long>(unread), SEEK_CUR);
  return outcome;
}

}  // namespace tgaload_detail

// ---------------------------------------------------------------------------
// The public readers, on stdio streams.

using namespace tgaload_detail;

namespace {

bool isRunLength(std::uint8_t imageType) {
  return imageType == 9 || imageType == 10 || imageType == 11;
}

bool isRaw(std::uint8_t imageType) {
  return imageType == 1 || imageType == 2 || imageType == 3;
}

bool validPixelSize(std::int32_t bytesPerPixel) {
  return bytesPerPixel >= 1 && bytesPerPixel <= widestPixel;
}

// A record the readers take: pixels of 1 to 32 bytes, and an imageSize that
// is a whole number of them. Nothing else is divided by bytesPerPixel, and a
// decode that stores a pixel at each step ends.
bool wholePixels(const TargaInfo& info) {
  return validPixelSize(info.bytesPerPixel) && info.imageSize >= 0 &&
         info.imageSize % info.bytesPerPixel == 0;
}

PixelBuffer wholeBuffer(const TargaInfo& info, std::uint8_t* pixels) {
  const auto size = static_cast<std::size_t>(info.imageSize);
  return {pixels, size, size, info.bytesPerPixel, false};
}

}  // namespace

std::uint8_t* allocateZeroed(TargaInfo info) {
  if (info.imageSize < 0) return nullptr;
  // A large buffer comes from fresh pages, already zero, with no second
  // pass.
  const std::size_t size =
      static_cast<std::size_t>(info.imageSize) + pixelSlackBytes;
  auto* buffer = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (buffer) adviseHugePages(buffer, size);
  return buffer;
}

bool readTargaPixels(TargaImage& image, std::FILE* file) {
  image.pixels = nullptr;
  if (!wholePixels(image)) return false;
  // The record gets the buffer once the read is over: a read cancelled on
  // the way frees it.
  std::uint8_t* pixels = allocateZeroed(image);
  const FreeOnExit<std::uint8_t> owner(pixels);
  if (!pixels) return false;
  PixelBuffer buffer = wholeBuffer(image, pixels);
  ByteSource source = fileSource(file);
  PixelRead read = PixelRead::complete;
  if (isRunLength(image.imageType))
    read = readRunLengthPixels(source, buffer);
  else if (isRaw(image.imageType))
    read = readRawPixels(source, buffer);
  image.pixels = pixels;
  pixels = nullptr;
  return read == PixelRead::complete;
}

bool decodeRlePixels(TargaImage& image, std::FILE* file) {
  if (!wholePixels(image)) return false;
  if (image.imageSize == 0) return true;
  if (!image.pixels) return false;
  ByteSource source = fileSource(file);
  PixelBuffer buffer = wholeBuffer(image, image.pixels);
  return readRunLengthPixels(source, buffer) == PixelRead::complete;
}

bool decodeRlePacket(std::int32_t& position, TargaImage& image,
                     std::FILE* file) {
  // Nothing is read or stored for a position outside the image or between
  // pixels: from a pixel boundary inside the image, at least one pixel fits.
  if (!image.pixels || !wholePixels(image) || position < 0 ||
      position >= image.imageSize || position % image.bytesPerPixel != 0)
    return false;
  std::uint8_t header = 0;
  if (readStream(file, &header, 1) != 1) return false;
  // Pixels that still fit; a malformed packet may claim more.
  const Packet packet =
      packetOf(header,
               static_cast<std::size_t>(image.imageSize - position) /
                   static_cast<std::size_t>(image.bytesPerPixel),
               static_cast<std::size_t>(image.bytesPerPixel));
  // Room for a whole raw packet of the widest pixel, so a packet takes a
  // single read.
  std::uint8_t values[128 * widestPixel];
  if (readStream(file, values, packet.valueBytes) != packet.valueBytes)
    return false;
  storePacket(image.pixels + position, values, packet, image.bytesPerPixel,
              false);
  position += static_cast<std::int32_t>(packet.pixels) * image.bytesPerPixel;
  return true;
}

void storeRlePixel(TargaImage& image, const std::uint8_t* pixel,
                   std::int32_t& position) {
  const std::int32_t size = image.bytesPerPixel;
  // With no result to refuse with, a pixel that would not land wholly inside
  // the image is dropped and the position kept.
  if (!image.pixels || !validPixelSize(size) || position < 0 ||
      std::int64_t{position} + size > image.imageSize)
    return;
  std::uint8_t* out = image.pixels + position;
  if (size == 3 || size == 4) {
    out[0] = pixel[2];
    out[1] = pixel[1];
    out[2] = pixel[0];
    if (size == 4) out[3] = pixel[3];
  } else {
    std::memcpy(out, pixel, size);
  }
  position += size;
}
