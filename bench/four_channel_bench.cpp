// The four-channel benchmarks. Every iteration ends with every buffer the
// decode made released; wall-clock time is reported.
//
// The floor does the work no decoder to four channels avoids, and nothing
// more: a fresh buffer of the four-channel size, got as the decoder gets its
// own (allocatePixels), filled from the file's bytes. From the file: the
// header, then the rest read through a descriptor in blocks of whole pixels
// of the decoder's block size, into one block kept for the run and touched
// before it (a decoder need not pay for fresh memory to read into); a raw
// file's blocks are widened into the buffer as they arrive, with the
// library's own widening, and a run-length file's buffer is written once
// at the end. From memory (the bytes read before timing): the raw pixels
// widened into the buffer, or a run-length file's buffer written once.

#include "four_channel_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <tgaload/tgaload.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/pixel_allocation.h"
#include "bench_images.h"
#include "decode/pixel_reader.h"
#include "file_bytes.h"
#include "peer.h"
#include "peer_check.h"
#include "pixels/pixel_widen.h"
#include "timed_decodes.h"

namespace {

constexpr std::size_t headerBytes = 18;
constexpr int sides[] = {1024, 4096};

// The 24-bit grid files the rows are timed on.
std::vector<BenchImage> fourChannelImages() {
  std::vector<BenchImage> images;
  for (const int side : sides) {
    for (const bool runLength : {false, true})
      images.push_back(gridImage(side, 3, runLength));
  }
  return images;
}

std::size_t fourChannelBytes(const BenchImage& input) {
  return static_cast<std::size_t>(input.width) *
         static_cast<std::size_t>(input.height) * 4;
}

TargaDecodeOptions fourChannels() {
  TargaDecodeOptions options;
  options.fourChannels = true;
  return options;
}

void decodeFileToFour(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::string path = input.path();
  timeDecodes(state, input, [&path] {
    TargaImage image{};
    return releaseDecoded(
        image, decodeTargaFile(path.c_str(), image, 0, fourChannels()) ==
                   TargaStatus::ok);
  });
}

void decodeMemoryToFour(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::vector<std::uint8_t> bytes = readFileBytes(input.path().c_str());
  timeDecodes(state, input, [&bytes] {
    TargaImage image{};
    return releaseDecoded(
        image, decodeTargaMemory(bytes.data(), bytes.size(), image, 0,
                                 fourChannels()) == TargaStatus::ok);
  });
}

void decodeWithFourChannelPeer(benchmark::State& state, const BenchImage& input,
                               const Peer& peer, PeerSource source) {
  if (!fileReady(state, input)) return;
  if (!peerAgrees(peer, source, input, true)) {
    state.SkipWithError("its pixels differ from the loader's");
    return;
  }
  const std::string path = input.path();
  const std::vector<std::uint8_t> bytes = source == PeerSource::memory
                                              ? readFileBytes(path.c_str())
                                              : std::vector<std::uint8_t>();
  timeDecodes(state, input, [&] {
    return source == PeerSource::file
               ? peer.decodeFile(path.c_str(), nullptr)
               : peer.decodeMemory(bytes.data(), bytes.size(), nullptr);
  });
}

// A fresh buffer of the four-channel size, got as the decoder gets its own,
// handed to `fill` and released; false when the memory is refused or
// `fill` fails.
template <typename Fill>
bool intoFresh(const BenchImage& input, Fill fill) {
  const std::size_t size = fourChannelBytes(input);
  std::uint8_t* pixels =
      tgaload_detail::allocatePixels(size + tgaload_detail::pixelSlackBytes);
  const bool filled = pixels && fill(pixels, size);
  benchmark::DoNotOptimize(pixels);
  benchmark::ClobberMemory();
  std::free(pixels);
  return filled;
}

// The header and then the rest of the file read in blocks of whole pixels
// into `block` (blockBytes), each widened into `out` (`size` bytes) as it
// arrives or, for a run-length file, `out` written once at the end.
bool readAndWiden(const std::string& path, const BenchImage& input,
                  std::uint8_t* block, std::size_t blockBytes,
                  std::uint8_t* out, std::size_t size) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  std::uint8_t header[headerBytes];
  bool read = readFully(descriptor, header, headerBytes) == headerBytes;
  std::size_t done = 0;  // pixels widened
  const std::size_t count = size / 4;
  while (read) {
    const std::size_t got = readFully(descriptor, block, blockBytes);
    if (!input.runLength) {
      const std::size_t pixels = std::min(got / 3, count - done);
      widenPixels(block, out + done * 4, pixels,
                  tgaload_detail::Widening::colourExchanged);
      done += pixels;
    }
    if (got < blockBytes) break;
  }
  ::close(descriptor);
  if (input.runLength) std::memset(out, 0xA5, size);
  return read && (input.runLength || done == count);
}

void floorFromFile(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::string path = input.path();
  // Whole pixels, as many as the decoder's block holds; touched before.
  const std::size_t blockBytes = tgaload_detail::inputChunkBytes / 3 * 3;
  std::vector<std::uint8_t> block(blockBytes, 0x5A);
  timeDecodes(state, input, [&] {
    return intoFresh(input, [&](std::uint8_t* pixels, std::size_t size) {
      return readAndWiden(path, input, block.data(), blockBytes, pixels, size);
    });
  });
}

void floorFromMemory(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::vector<std::uint8_t> bytes = readFileBytes(input.path().c_str());
  timeDecodes(state, input, [&] {
    return intoFresh(input, [&](std::uint8_t* pixels, std::size_t size) {
      if (input.runLength)
        std::memset(pixels, 0xA5, size);
      else
        widenPixels(bytes.data() + headerBytes, pixels, size / 4,
                    tgaload_detail::Widening::colourExchanged);
      return true;
    });
  });
}

std::string rowName(const BenchImage& image, const std::string& contender) {
  return "four/" + image.name + "/" + contender;
}

std::string sourceSuffix(PeerSource source) {
  return source == PeerSource::file ? "/file" : "/memory";
}

}  // namespace

void registerFourChannelBenchmarks() {
  for (const BenchImage& image : fourChannelImages()) {
    const auto add = [&image](const std::string& contender, auto function,
                              auto... arguments) {
      benchmark::RegisterBenchmark(rowName(image, contender).c_str(), function,
                                   image, arguments...)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    add("decodeTargaFile", decodeFileToFour);
    add("decodeTargaMemory", decodeMemoryToFour);
    for (const Peer& peer : fourChannelPeers()) {
      for (const PeerSource source : {PeerSource::file, PeerSource::memory})
        add(peer.name + sourceSuffix(source), decodeWithFourChannelPeer, peer,
            source);
    }
    add("floor/file", floorFromFile);
    add("floor/memory", floorFromMemory);
  }
}

void printFourChannelSummary(const SummaryReporter& reporter) {
  std::vector<std::string> contenders;
  for (const PeerSource source : {PeerSource::file, PeerSource::memory}) {
    const std::string suffix = sourceSuffix(source);
    contenders.push_back(source == PeerSource::file ? "decodeTargaFile"
                                                    : "decodeTargaMemory");
    for (const Peer& peer : fourChannelPeers())
      contenders.push_back(peer.name + suffix);
    contenders.push_back("floor" + suffix);
  }
  bool header = false;
  for (const BenchImage& image : fourChannelImages()) {
    if (reporter.medianSeconds(rowName(image, contenders[0])) < 0) continue;
    if (!header) {
      std::printf("\nFour channels a pixel, median ms:\n| File |");
      for (const std::string& contender : contenders)
        std::printf(" %s |", contender.c_str());
      std::printf("\n|---|");
      for (std::size_t i = 0; i < contenders.size(); ++i) std::printf("---|");
      std::printf("\n");
      header = true;
    }
    std::printf("| %s |", image.name.c_str());
    for (const std::string& contender : contenders) {
      const double seconds = reporter.medianSeconds(rowName(image, contender));
      if (seconds < 0)
        std::printf(" - |");
      else
        std::printf(" %.3g |", seconds * 1000);
    }
    std::printf("\n");
  }
}
