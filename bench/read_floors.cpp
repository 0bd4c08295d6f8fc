// The limit and the warm floor. Each iteration opens the file and closes it;
// the reads go through a descriptor, with no stdio buffer, as the decoder's.

#include "read_floors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/pixel_allocation.h"
#include "decode/pixel_reader.h"
#include "file_bytes.h"

namespace {

constexpr std::size_t headerBytes = 18;

// Reads the header into a local array and then the rest of the file,
// `restBytes`, `chunk` bytes at a time: into `out` one after the other, or,
// with `sameBlock`, each into the same place.
bool readRest(const std::string& path, std::uint8_t* out, std::size_t restBytes,
              std::size_t chunk, bool sameBlock) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  std::uint8_t header[headerBytes];
  bool read = out && readFully(descriptor, header, headerBytes) == headerBytes;
  for (std::size_t done = 0; read && done < restBytes;) {
    const std::size_t wanted = std::min(restBytes - done, chunk);
    read =
        readFully(descriptor, sameBlock ? out : out + done, wanted) == wanted;
    done += wanted;
  }
  ::close(descriptor);
  return read;
}

// The rest of the file with one read into `rest`, which holds `restBytes`.
bool readInto(const std::string& path, std::uint8_t* rest,
              std::size_t restBytes) {
  return readRest(path, rest, restBytes, restBytes, false);
}

// The rest of the file in blocks of the decoder's size into `block`, each
// landing where the decoder's would (at an address congruent with its file
// position modulo 64).
bool readInBlocks(const std::string& path, std::uint8_t* block,
                  std::size_t restBytes) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  std::uint8_t* at = block + (headerBytes - address % 64 + 64) % 64;
  return readRest(path, at, restBytes, tgaload_detail::inputChunkBytes, true);
}

// The file's size less the header, or 0 when the file is missing.
std::size_t restBytes(benchmark::State& state, const BenchImage& input) {
  if (!ensureWritten(input)) {
    state.SkipWithError("the file could not be written");
    return 0;
  }
  const std::int64_t length = fileBytes(input);
  if (length < static_cast<std::int64_t>(headerBytes)) {
    state.SkipWithError("the file is missing");
    return 0;
  }
  return static_cast<std::size_t>(length) - headerBytes;
}

// A buffer kept for a run, got as the decoder gets its own and touched
// before the run starts.
std::uint8_t* touchedBuffer(std::size_t size) {
  std::uint8_t* buffer = tgaload_detail::allocatePixels(size);
  if (buffer) std::memset(buffer, 0x5A, size);
  return buffer;
}

}  // namespace

void readAtTheLimit(benchmark::State& state, const BenchImage& input) {
  using namespace tgaload_detail;
  const std::size_t rest = restBytes(state, input);
  if (rest == 0) return;
  const std::string path = input.path();
  const auto decoded = static_cast<std::size_t>(input.decodedBytes());
  // Room for a block at any of the offsets readInBlocks uses.
  std::uint8_t* block =
      input.runLength ? touchedBuffer(64 + inputChunkBytes) : nullptr;
  if (input.runLength && !block) {
    state.SkipWithError("out of memory");
    return;
  }
  for (auto _ : state) {
    std::uint8_t* pixels = allocatePixels(decoded + pixelSlackBytes);
    const bool read = input.runLength ? readInBlocks(path, block, rest)
                                      : readInto(path, pixels, rest);
    if (input.runLength && pixels) std::memset(pixels, 0xA5, decoded);
    benchmark::DoNotOptimize(block);
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
    std::free(pixels);
    if (!read) {
      state.SkipWithError("reading failed");
      break;
    }
  }
  std::free(block);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

void readAtTheWarmFloor(benchmark::State& state, const BenchImage& input) {
  const std::size_t rest = restBytes(state, input);
  if (rest == 0) return;
  const std::string path = input.path();
  const auto decoded =
      input.runLength ? static_cast<std::size_t>(input.decodedBytes()) : 0;
  std::uint8_t* bytes = touchedBuffer(rest);
  std::uint8_t* pixels = decoded ? touchedBuffer(decoded) : nullptr;
  if (!bytes || (decoded && !pixels)) {
    std::free(bytes);
    std::free(pixels);
    state.SkipWithError("out of memory");
    return;
  }
  for (auto _ : state) {
    const bool read = readInto(path, bytes, rest);
    benchmark::DoNotOptimize(bytes);
    if (pixels) std::memset(pixels, 0xA5, decoded);
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
    if (!read) {
      state.SkipWithError("reading failed");
      break;
    }
  }
  std::free(pixels);
  std::free(bytes);
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}
