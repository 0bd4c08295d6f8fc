// Pixel data reader: raw and run-length encoded TGA pixel data into an owned
// buffer, blue-green-red turned into red-green-blue.
//
// The fast paths: raw data is read straight into the buffer a chunk at a
// time and each chunk is converted while it is still in the cache;
// run-length data is read into a local block and decoded from memory,
// runs filled with word stores, raw packets copied whole, and the
// blue-red exchange done on the decoded bytes a span at a time, again while
// they are in the cache.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pixel_order.h"
#include "tgaload/tgaload.h"
#include "unaligned_words.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

using tgaload_detail::convertPixels;
using tgaload_detail::load32;
using tgaload_detail::store32;
using tgaload_detail::store64;

// Raw data is read and converted this many bytes at a time: a multiple of
// 12 KiB, so every chunk starts at a whole pixel of either size and on a page
// boundary of the buffer. Just under 1 MiB: fewer, larger reads cost less
// than keeping a chunk within a core's second-level cache saves, and the
// chunk is still in the shared cache when it is converted.
constexpr std::size_t rawChunkBytes = std::size_t{12} * 1024 * 85;

// Run-length data is read from the stream this many bytes at a time.
constexpr std::size_t inputChunkBytes = std::size_t{32} * 1024;

// The widest pixel a depth byte can claim (255 / 8 bytes, rounded up).
constexpr std::int32_t widestPixel = 32;

// The longest packet: a header byte and 128 pixels of the widest kind.
constexpr std::size_t longestPacket = 1 + std::size_t{128} * widestPixel;

// Decoded run-length bytes are converted this many at a time.
constexpr std::int32_t convertSpanBytes = 64 * 1024;

// Reads into a destination whose address is congruent with the stream
// position modulo this many bytes: some processors copy much slower when the
// destination sits a few bytes past the source within a page.
constexpr std::size_t readAlignment = 64;

bool isRunLength(std::uint8_t imageType) {
  return imageType == 9 || imageType == 10 || imageType == 11;
}

bool isRaw(std::uint8_t imageType) {
  return imageType == 1 || imageType == 2 || imageType == 3;
}

// Reads `size` bytes of raw pixels into `pixels` and converts them, a chunk
// at a time. A short read converts what arrived, a last partial pixel included
// (its missing bytes are zero), and returns false.
bool readRawPixels(std::uint8_t* pixels, std::size_t size,
                   std::int32_t bytesPerPixel, std::FILE* file) {
  if (bytesPerPixel != 3 && bytesPerPixel != 4)
    return std::fread(pixels, 1, size, file) == size;
  for (std::size_t offset = 0; offset < size;) {
    const std::size_t wanted = std::min(rawChunkBytes, size - offset);
    const std::size_t got = std::fread(pixels + offset, 1, wanted, file);
    tgaload_detail::convertArrived(pixels + offset, got, wanted, bytesPerPixel);
    if (got != wanted) return false;
    offset += wanted;
  }
  return true;
}

// `count` copies of a pixel of `size` bytes (file order) from `out` on.
void fillRun(std::uint8_t* out, const std::uint8_t* pixel, std::int32_t size,
             std::int32_t count) {
  const auto n = static_cast<std::size_t>(count);
  if (size == 4) {
    const std::uint64_t one = load32(pixel);
    const std::uint64_t two = one | one << 32;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) store64(out + i * 4, two);
    if (i < n) store32(out + i * 4, load32(pixel));
    return;
  }
  if (size == 3) {
    // Eight pixels are 24 bytes: three words of the pattern.
    const std::uint64_t v = pixel[0] | pixel[1] << 8 | pixel[2] << 16;
    const std::uint64_t w0 = v | v << 24 | v << 48;
    const std::uint64_t w1 = v >> 16 | v << 8 | v << 32 | v << 56;
    const std::uint64_t w2 = v >> 8 | v << 16 | v << 40;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint8_t* block = out + i * 3;
      store64(block, w0);
      store64(block + 8, w1);
      store64(block + 16, w2);
    }
    for (; i < n; ++i) std::memcpy(out + i * 3, pixel, 3);
    return;
  }
  if (size == 1) {
    std::memset(out, pixel[0], n);
    return;
  }
  const auto pixelSize = static_cast<std::size_t>(size);
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(out + i * pixelSize, pixel, pixelSize);
}

// Run-length input read from the stream into a local block.
struct PacketInput {
  std::FILE* file;
  std::uint8_t* begin;  // the block
  std::size_t capacity;
  std::size_t at;   // next unread byte
  std::size_t end;  // one past the last byte read
  long position;    // stream position of `end`, or -1 when unknown
  bool exhausted;   // the stream delivered less than asked
};

// Keeps the unread bytes and reads up to a chunk more behind them.
void refill(PacketInput& input) {
  const std::size_t kept = input.end - input.at;
  // Place the read so its destination matches the stream position modulo
  // readAlignment; the kept bytes go right before it.
  std::size_t start = longestPacket;
  if (input.position >= 0) {
    const auto address = reinterpret_cast<std::uintptr_t>(input.begin + start);
    const auto wanted = static_cast<std::uintptr_t>(input.position);
    start += (wanted - address) % readAlignment;
  }
  std::memmove(input.begin + start - kept, input.begin + input.at, kept);
  input.at = start - kept;
  const std::size_t room = std::min(inputChunkBytes, input.capacity - start);
  const std::size_t got = std::fread(input.begin + start, 1, room, input.file);
  input.end = start + got;
  if (input.position >= 0) input.position += static_cast<long>(got);
  if (got < room) input.exhausted = true;
}

// Decodes packets from memory, in file order, converting the decoded bytes
// a span at a time. Ends with the packet that fills the image, or returns
// false at a packet the stream does not hold in full (nothing of it stored).
bool decodeBufferedPackets(TargaImage& image, PacketInput& input) {
  const std::int32_t size = image.bytesPerPixel;
  const auto pixelSize = static_cast<std::size_t>(size);
  std::int32_t position = 0;
  std::int32_t converted = 0;
  bool complete = true;
  while (position < image.imageSize) {
    if (input.end - input.at < longestPacket && !input.exhausted) refill(input);
    const std::size_t available = input.end - input.at;
    if (available < 1) {
      complete = false;
      break;
    }
    const std::uint8_t* packet = input.begin + input.at;
    const int header = packet[0];
    const std::int32_t count = (header & 0x7F) + 1;
    const std::int32_t room = (image.imageSize - position) / size;
    const std::int32_t stored = count < room ? count : room;
    const bool run = header & 0x80;
    const std::size_t length =
        1 + (run ? 1 : static_cast<std::size_t>(stored)) * pixelSize;
    if (available < length) {
      complete = false;
      break;
    }
    std::uint8_t* out = image.pixels + position;
    if (run)
      fillRun(out, packet + 1, size, stored);
    else
      std::memcpy(out, packet + 1,
                  static_cast<std::size_t>(stored) * pixelSize);
    input.at += length;
    position += stored * size;
    if (position - converted >= convertSpanBytes) {
      convertPixels(image.pixels + converted,
                    static_cast<std::size_t>(position - converted), size);
      converted = position;
    }
  }
  convertPixels(image.pixels + converted,
                static_cast<std::size_t>(position - converted), size);
  return complete;
}

// Asks for huge pages over the 2 MiB-aligned part of a large buffer that
// has not been touched yet: each first touch of a page costs a fault, and
// one fault for 2 MiB instead of 512 makes filling a fresh buffer several
// times faster. Only advice: nothing changes where the kernel declines.
void adviseHugePages([[maybe_unused]] std::uint8_t* buffer,
                     [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  if (size < 4 * hugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  std::uint8_t* first = buffer + (hugePage - start % hugePage) % hugePage;
  std::uint8_t* last = buffer + size - (start + size) % hugePage;
  if (last > first)
    madvise(first, static_cast<std::size_t>(last - first), MADV_HUGEPAGE);
#endif
}

}  // namespace

std::uint8_t* allocateZeroed(TargaInfo info) {
  if (info.imageSize < 0) return nullptr;
  // calloc(0) may return null; an empty image still deserves a buffer. A
  // large buffer comes from fresh pages, already zero, with no second pass.
  const std::size_t size = info.imageSize > 0 ? info.imageSize : 1;
  auto* buffer = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (buffer) adviseHugePages(buffer, size);
  return buffer;
}

bool readTargaPixels(TargaImage& image, std::FILE* file) {
  image.pixels = allocateZeroed(image);
  if (!image.pixels) return false;

  if (isRunLength(image.imageType)) return decodeRlePixels(image, file);
  if (!isRaw(image.imageType)) return true;
  return readRawPixels(image.pixels, static_cast<std::size_t>(image.imageSize),
                       image.bytesPerPixel, file);
}

bool decodeRlePixels(TargaImage& image, std::FILE* file) {
  if (image.imageSize <= 0) return true;
  if (image.bytesPerPixel < 1 || image.bytesPerPixel > widestPixel)
    return false;

  alignas(readAlignment)
      std::uint8_t block[longestPacket + readAlignment + inputChunkBytes];
  PacketInput input{file, block, sizeof block, 0, 0, std::ftell(file), false};
  const bool complete = decodeBufferedPackets(image, input);
  // Leave the stream right after the last packet, as decoding a packet at a
  // time would (a stream that cannot seek stays where reading stopped).
  const std::size_t unread = input.end - input.at;
  if (complete && unread > 0)
    std::fseek(file, -static_cast<long>(unread), SEEK_CUR);
  return complete;
}

bool decodeRlePacket(std::int32_t& position, TargaImage& image,
                     std::FILE* file) {
  if (image.bytesPerPixel < 1 || image.bytesPerPixel > widestPixel)
    return false;
  const int header = std::fgetc(file);
  if (header == EOF) return false;

  const int count = (header & 0x7F) + 1;
  const auto pixelSize = static_cast<std::size_t>(image.bytesPerPixel);
  // Pixels that still fit; a malformed packet may claim more.
  const std::int32_t room = (image.imageSize - position) / image.bytesPerPixel;
  const int stored = count < room ? count : room;

  // Room for a whole raw packet of the widest pixel, so a packet takes a
  // single read.
  std::uint8_t values[128 * widestPixel];
  const bool run = header & 0x80;
  const std::size_t wanted = (run ? 1 : stored) * pixelSize;
  if (std::fread(values, 1, wanted, file) != wanted) return false;
  for (int i = 0; i < stored; ++i)
    storeRlePixel(image, run ? values : values + i * pixelSize, position);
  return true;
}

void storeRlePixel(TargaImage& image, const std::uint8_t* pixel,
                   std::int32_t& position) {
  std::uint8_t* out = image.pixels + position;
  const std::int32_t size = image.bytesPerPixel;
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
