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

#include "tgaload/tgaload.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Raw data is read and converted this many bytes at a time: a multiple of
// 12 KiB, so every chunk starts at a whole pixel of either size and on a page
// boundary of the buffer. Just under 1 MiB: fewer, larger reads cost less
// than keeping a chunk within a core's second-level cache saves, and the
// chunk is still in the shared cache when it is converted.
constexpr std::size_t rawChunkBytes = 12 * 1024 * 85;

// Run-length data is read from the stream this many bytes at a time.
constexpr std::size_t inputChunkBytes = 32 * 1024;

// The widest pixel a depth byte can claim (255 / 8 bytes, rounded up).
constexpr std::int32_t widestPixel = 32;

// The longest packet: a header byte and 128 pixels of the widest kind.
constexpr std::size_t longestPacket = 1 + 128 * widestPixel;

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

std::uint32_t load32(const std::uint8_t* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

void store32(std::uint8_t* bytes, std::uint32_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

void store64(std::uint8_t* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

// The exchanges one pixel at a time, from pixel `done` on.
void swapRedBlue3Scalar(std::uint8_t* pixels, std::size_t done,
                        std::size_t count) {
  for (std::uint8_t* pixel = pixels + done * 3; done < count;
       ++done, pixel += 3) {
    const std::uint8_t blue = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = blue;
  }
}

void swapRedBlue4Scalar(std::uint8_t* pixels, std::size_t done,
                        std::size_t count) {
  for (std::uint8_t* pixel = pixels + done * 4; done < count;
       ++done, pixel += 4) {
    const std::uint32_t x = load32(pixel);
    store32(pixel,
            (x & 0xFF00FF00u) | ((x >> 16) & 0xFFu) | ((x & 0xFFu) << 16));
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Byte-shuffle exchanges, for processors that have them (chosen at run
// time; the rest of the library keeps the baseline instruction set).
//
// A block of whole 3-byte pixels is cut into 16-byte lanes. Output byte j
// of a block takes byte j + 2, j or j - 2 (a blue, green or red byte), so
// lane k needs bytes 16k - 2 to 16k + 17: two 16-byte windows hold them,
// one 2 bytes before the lane and one 2 bytes after it (at the block's
// ends, the lane itself: nothing there reaches outside the block). Each
// window is shuffled into place, bytes it lacks zeroed, and the two are
// or-ed; a byte both hold is the same byte twice. All of a block is loaded
// before any of it is stored.
struct LaneShuffles {
  alignas(32) std::uint8_t before[96];  // indexes into the earlier window
  alignas(32) std::uint8_t after[96];   // indexes into the later window
};

constexpr int windowBefore(int lane) { return lane == 0 ? 0 : 16 * lane - 2; }

constexpr int windowAfter(int lane, int blockBytes) {
  return 16 * lane + 16 == blockBytes ? 16 * lane : 16 * lane + 2;
}

// Index of output byte `j`'s source in a window at `window`, or 0x80.
constexpr std::uint8_t shuffleIndex(int j, int window) {
  const int source = j % 3 == 0 ? j + 2 : j % 3 == 2 ? j - 2 : j;
  const int index = source - window;
  return index >= 0 && index < 16 ? static_cast<std::uint8_t>(index) : 0x80;
}

constexpr LaneShuffles laneShuffles(int blockBytes) {
  LaneShuffles shuffles{};
  for (int j = 0; j < blockBytes; ++j) {
    const int lane = j / 16;
    shuffles.before[j] = shuffleIndex(j, windowBefore(lane));
    shuffles.after[j] = shuffleIndex(j, windowAfter(lane, blockBytes));
  }
  return shuffles;
}

constexpr LaneShuffles shuffles48 = laneShuffles(48);
constexpr LaneShuffles shuffles96 = laneShuffles(96);

__attribute__((target("ssse3"))) __m128i shuffleLane16(
    const std::uint8_t* block, int lane, const LaneShuffles& shuffles) {
  const auto* masks = reinterpret_cast<const __m128i*>(shuffles.before);
  const auto* masksAfter = reinterpret_cast<const __m128i*>(shuffles.after);
  const __m128i before = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(block + windowBefore(lane)));
  const __m128i after = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(block + windowAfter(lane, 48)));
  return _mm_or_si128(
      _mm_shuffle_epi8(before, _mm_load_si128(masks + lane)),
      _mm_shuffle_epi8(after, _mm_load_si128(masksAfter + lane)));
}

// 16 pixels (48 bytes) a step.
__attribute__((target("ssse3"))) std::size_t swapRedBlue3Ssse3(
    std::uint8_t* pixels, std::size_t count) {
  std::size_t done = 0;
  for (; done + 16 <= count; done += 16) {
    std::uint8_t* block = pixels + done * 3;
    const __m128i a = shuffleLane16(block, 0, shuffles48);
    const __m128i b = shuffleLane16(block, 1, shuffles48);
    const __m128i c = shuffleLane16(block, 2, shuffles48);
    auto* out = reinterpret_cast<__m128i*>(block);
    _mm_storeu_si128(out, a);
    _mm_storeu_si128(out + 1, b);
    _mm_storeu_si128(out + 2, c);
  }
  return done;
}

// The first pixel whose address is a multiple of 32 (none when no pixel's
// is): 32-byte stores that straddle two cache lines are much slower.
std::size_t alignedStart(const std::uint8_t* pixels, std::size_t pixelSize) {
  const auto address = reinterpret_cast<std::uintptr_t>(pixels);
  for (std::size_t pixel = 0; pixel < 32; ++pixel) {
    if ((address + pixel * pixelSize) % 32 == 0) return pixel;
  }
  return 0;
}

// Two 16-byte windows, at `low` and `high`, as one 32-byte vector.
__attribute__((target("avx2"))) __m256i loadTwoWindows(
    const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) __m256i shuffleLanes32(__m256i before,
                                                       __m256i after,
                                                       int pair) {
  const auto* masks = reinterpret_cast<const __m256i*>(shuffles96.before);
  const auto* masksAfter = reinterpret_cast<const __m256i*>(shuffles96.after);
  return _mm256_or_si256(
      _mm256_shuffle_epi8(before, _mm256_load_si256(masks + pair)),
      _mm256_shuffle_epi8(after, _mm256_load_si256(masksAfter + pair)));
}

// 32 pixels (96 bytes, six lanes) a step, from the first pixel whose
// address is a multiple of 32 (those before it one at a time); the rest with
// SSSE3.
__attribute__((target("avx2"))) std::size_t swapRedBlue3Avx2(
    std::uint8_t* pixels, std::size_t count) {
  std::size_t done = std::min(alignedStart(pixels, 3), count);
  swapRedBlue3Scalar(pixels, 0, done);
  for (; done + 32 <= count; done += 32) {
    std::uint8_t* block = pixels + done * 3;
    // Windows before: lanes 0 and 1 at 0 and 14, then 30, 46, 62, 78.
    // Windows after: 2, 18, 34, 50, then lane 4 at 66 and lane 5 at 80.
    const __m256i before0 = loadTwoWindows(block, block + 14);
    const __m256i before1 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 30));
    const __m256i before2 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 62));
    const __m256i after0 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 2));
    const __m256i after1 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 34));
    const __m256i after2 = loadTwoWindows(block + 66, block + 80);
    const __m256i a = shuffleLanes32(before0, after0, 0);
    const __m256i b = shuffleLanes32(before1, after1, 1);
    const __m256i c = shuffleLanes32(before2, after2, 2);
    auto* out = reinterpret_cast<__m256i*>(block);
    _mm256_storeu_si256(out, a);
    _mm256_storeu_si256(out + 1, b);
    _mm256_storeu_si256(out + 2, c);
  }
  return done + swapRedBlue3Ssse3(pixels + done * 3, count - done);
}

// 4-byte pixels: each pixel's bytes 2, 1, 0, 3.
alignas(32) constexpr std::uint8_t pixelShuffle4[32] = {
    2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15,
    2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15};

// 4 pixels a step.
__attribute__((target("ssse3"))) std::size_t swapRedBlue4Ssse3(
    std::uint8_t* pixels, std::size_t count) {
  const __m128i mask =
      _mm_load_si128(reinterpret_cast<const __m128i*>(pixelShuffle4));
  std::size_t done = 0;
  for (; done + 4 <= count; done += 4) {
    auto* block = reinterpret_cast<__m128i*>(pixels + done * 4);
    _mm_storeu_si128(block, _mm_shuffle_epi8(_mm_loadu_si128(block), mask));
  }
  return done;
}

// 16 pixels a step, from the first pixel whose address is a multiple of 32
// (those before it one at a time); the rest with SSSE3.
__attribute__((target("avx2"))) std::size_t swapRedBlue4Avx2(
    std::uint8_t* pixels, std::size_t count) {
  const __m256i mask =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(pixelShuffle4));
  std::size_t done = std::min(alignedStart(pixels, 4), count);
  swapRedBlue4Scalar(pixels, 0, done);
  for (; done + 16 <= count; done += 16) {
    auto* block = reinterpret_cast<__m256i*>(pixels + done * 4);
    const __m256i a = _mm256_loadu_si256(block);
    const __m256i b = _mm256_loadu_si256(block + 1);
    _mm256_storeu_si256(block, _mm256_shuffle_epi8(a, mask));
    _mm256_storeu_si256(block + 1, _mm256_shuffle_epi8(b, mask));
  }
  return done + swapRedBlue4Ssse3(pixels + done * 4, count - done);
}

// The widest byte shuffle this processor runs, found on first use.
enum class ShuffleLevel { none, ssse3, avx2 };

ShuffleLevel shuffleLevel() {
  static const ShuffleLevel level =
      __builtin_cpu_supports("avx2")    ? ShuffleLevel::avx2
      : __builtin_cpu_supports("ssse3") ? ShuffleLevel::ssse3
                                        : ShuffleLevel::none;
  return level;
}

// Exchanges with the widest byte shuffle there is and returns how many
// pixels it did: none on a processor without one.
std::size_t shuffleRedBlue3(std::uint8_t* pixels, std::size_t count) {
  switch (shuffleLevel()) {
    case ShuffleLevel::avx2:
      return swapRedBlue3Avx2(pixels, count);
    case ShuffleLevel::ssse3:
      return swapRedBlue3Ssse3(pixels, count);
    default:
      return 0;
  }
}

std::size_t shuffleRedBlue4(std::uint8_t* pixels, std::size_t count) {
  switch (shuffleLevel()) {
    case ShuffleLevel::avx2:
      return swapRedBlue4Avx2(pixels, count);
    case ShuffleLevel::ssse3:
      return swapRedBlue4Ssse3(pixels, count);
    default:
      return 0;
  }
}
#else
std::size_t shuffleRedBlue3(std::uint8_t*, std::size_t) { return 0; }
std::size_t shuffleRedBlue4(std::uint8_t*, std::size_t) { return 0; }
#endif

// Exchanges the first and third byte of each of `count` 3-byte pixels: by
// byte shuffles where the processor has them, the remainder (or all, on a
// processor without them) one pixel at a time.
void swapRedBlue3(std::uint8_t* pixels, std::size_t count) {
  swapRedBlue3Scalar(pixels, shuffleRedBlue3(pixels, count), count);
}

// The same for 4-byte pixels.
void swapRedBlue4(std::uint8_t* pixels, std::size_t count) {
  swapRedBlue4Scalar(pixels, shuffleRedBlue4(pixels, count), count);
}

// Turns the whole pixels within `bytes` bytes from file order into OpenGL
// order: 3- and 4-byte pixels have blue and red exchanged, others stay.
void convertPixels(std::uint8_t* pixels, std::size_t bytes,
                   std::int32_t bytesPerPixel) {
  if (bytesPerPixel == 3) swapRedBlue3(pixels, bytes / 3);
  if (bytesPerPixel == 4) swapRedBlue4(pixels, bytes / 4);
}

// Reads `size` bytes of raw pixels into `pixels` and converts them, a chunk
// at a time. A short read converts what arrived, a last partial pixel
// included (its missing bytes are zero), and returns false.
bool readRawPixels(std::uint8_t* pixels, std::size_t size,
                   std::int32_t bytesPerPixel, std::FILE* file) {
  if (bytesPerPixel != 3 && bytesPerPixel != 4)
    return std::fread(pixels, 1, size, file) == size;
  const auto pixelSize = static_cast<std::size_t>(bytesPerPixel);
  for (std::size_t offset = 0; offset < size;) {
    const std::size_t wanted = std::min(rawChunkBytes, size - offset);
    const std::size_t got = std::fread(pixels + offset, 1, wanted, file);
    const std::size_t reached =
        std::min((got + pixelSize - 1) / pixelSize * pixelSize, wanted);
    convertPixels(pixels + offset, reached, bytesPerPixel);
    if (got != wanted) return false;
    offset += wanted;
  }
  return true;
}

// `count` copies of a pixel of `size` bytes (file order) from `out` on.
void fillRun(std::uint8_t* out, const std::uint8_t* pixel, std::int32_t size,
             std::int32_t count) {
  if (size == 4) {
    const std::uint64_t one = load32(pixel);
    const std::uint64_t two = one | one << 32;
    std::int32_t i = 0;
    for (; i + 2 <= count; i += 2) store64(out + i * 4, two);
    if (i < count) store32(out + i * 4, load32(pixel));
    return;
  }
  if (size == 3) {
    // Eight pixels are 24 bytes: three words of the pattern.
    const std::uint64_t v = pixel[0] | pixel[1] << 8 | pixel[2] << 16;
    const std::uint64_t w0 = v | v << 24 | v << 48;
    const std::uint64_t w1 = v >> 16 | v << 8 | v << 32 | v << 56;
    const std::uint64_t w2 = v >> 8 | v << 16 | v << 40;
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
      std::uint8_t* block = out + i * 3;
      store64(block, w0);
      store64(block + 8, w1);
      store64(block + 16, w2);
    }
    for (; i < count; ++i) std::memcpy(out + i * 3, pixel, 3);
    return;
  }
  if (size == 1) {
    std::memset(out, pixel[0], static_cast<std::size_t>(count));
    return;
  }
  for (std::int32_t i = 0; i < count; ++i)
    std::memcpy(out + i * size, pixel, static_cast<std::size_t>(size));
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
  const std::size_t pixelSize = static_cast<std::size_t>(size);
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
  constexpr std::uintptr_t hugePage = std::uintptr_t{2} << 20;
  if (size < 4 * hugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
  const std::uintptr_t last = (start + size) & ~(hugePage - 1);
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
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
