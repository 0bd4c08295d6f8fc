// The limit and the warm floor. Each iteration opens the file and closes it.

#include "read_floors.h"

#include <sys/mman.h>
#include <tgaload/tgaload.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t headerBytes = 18;

constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// A fresh buffer as the decoder gets its pixel buffer: from 32 MiB on, on a
// huge-page boundary with huge pages advised for all of it; smaller ones as
// allocateZeroed gives them (huge pages advised for the aligned middle of a
// large one).
std::uint8_t* freshBuffer(std::size_t size) {
  if (size >= (std::size_t{32} << 20)) {
    void* buffer = nullptr;
    if (posix_memalign(&buffer, hugePageBytes, size) != 0) return nullptr;
    madvise(buffer, size - size % hugePageBytes, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(buffer);
  }
  TargaInfo info{};
  info.imageSize = static_cast<std::int32_t>(size);
  return allocateZeroed(info);
}

// Reads the header and then the rest of the file into `rest`, which holds
// `restBytes`.
bool readInto(const std::string& path, std::uint8_t* rest,
              std::size_t restBytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::uint8_t header[headerBytes];
  const bool read = rest &&
                    std::fread(header, 1, headerBytes, file) == headerBytes &&
                    std::fread(rest, 1, restBytes, file) == restBytes;
  std::fclose(file);
  return read;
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

}  // namespace

void readAtTheLimit(benchmark::State& state, const BenchImage& input) {
  const std::size_t rest = restBytes(state, input);
  if (rest == 0) return;
  const std::string path = input.path();
  const auto decoded = static_cast<std::size_t>(input.decodedBytes());
  for (auto _ : state) {
    std::uint8_t* bytes = freshBuffer(rest);
    const bool read = readInto(path, bytes, rest);
    benchmark::DoNotOptimize(bytes);
    if (read && input.runLength) {
      std::uint8_t* pixels = freshBuffer(decoded);
      if (pixels) std::memset(pixels, 0xA5, decoded);
      benchmark::DoNotOptimize(pixels);
      benchmark::ClobberMemory();
      std::free(pixels);
    }
    std::free(bytes);
    if (!read) {
      state.SkipWithError("reading failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

void readAtTheWarmFloor(benchmark::State& state, const BenchImage& input) {
  const std::size_t rest = restBytes(state, input);
  if (rest == 0) return;
  const std::string path = input.path();
  const auto decoded =
      input.runLength ? static_cast<std::size_t>(input.decodedBytes()) : 0;
  std::uint8_t* bytes = freshBuffer(rest);
  std::uint8_t* pixels = decoded ? freshBuffer(decoded) : nullptr;
  if (!bytes || (decoded && !pixels)) {
    std::free(bytes);
    std::free(pixels);
    state.SkipWithError("out of memory");
    return;
  }
  std::memset(bytes, 0x5A, rest);
  if (pixels) std::memset(pixels, 0x5A, decoded);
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
