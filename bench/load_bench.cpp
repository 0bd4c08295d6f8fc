// The whole-load benchmarks. Every iteration ends with every buffer the
// decode made released; wall-clock time is reported.
//
// From a file, the decoder opens and reads the file itself. From memory,
// the file's bytes are read into memory before the timing starts and each
// iteration decodes them (the read is not timed). A peer is timed on a file
// only once the pixel check has found it giving the loader's pixels there.

#include "load_bench.h"

#include <benchmark/benchmark.h>
#include <tgaload/tgaload.h>

#include <vector>

#include "file_bytes.h"
#include "peer_check.h"
#include "read_floors.h"
#include "timed_decodes.h"

namespace {

// The timed functions here share one shape: return early unless fileReady accepts the file,
// prepare outside the lambda whatever must not be timed, then hand timeDecodes a lambda that does
// one decode and returns whether it worked. loadTargaImage reports success as a nonzero int, where
// the decode functions return a TargaStatus.
void loadWithTgaload(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::string path = input.path();
  timeDecodes(state, input, [&path] {
    TargaImage image{};
    const int loaded =
        loadTargaImage(path.c_str(), image, LOAD_GREY_AS_LUMINANCE);
    return releaseDecoded(image, loaded != 0);
  });
}

void decodeFileWithTgaload(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::string path = input.path();
  timeDecodes(state, input, [&path] {
    // A new, zeroed image for each decode, so no iteration starts with the buffer of the one
    // before; releaseDecoded takes it together with the outcome.
    TargaImage image{};
    const TargaStatus status =
        decodeTargaFile(path.c_str(), image, LOAD_GREY_AS_LUMINANCE);
    return releaseDecoded(image, status == TargaStatus::ok);
  });
}

void decodeFileInFileOrder(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  const std::string path = input.path();
  // Built once, before the timing. fileChannelOrder is the one setting that differs from
  // decodeFileWithTgaload, so the two rows side by side show what exchanging the channels costs.
  TargaDecodeOptions options;
  options.fileChannelOrder = true;
  timeDecodes(state, input, [&path, &options] {
    TargaImage image{};
    const TargaStatus status =
        decodeTargaFile(path.c_str(), image, LOAD_GREY_AS_LUMINANCE, options);
    return releaseDecoded(image, status == TargaStatus::ok);
  });
}

void decodeMemoryWithTgaload(benchmark::State& state, const BenchImage& input) {
  if (!fileReady(state, input)) return;
  // The lambda borrows these bytes by reference, so the vector has to live until timeDecodes
  // returns.
  const std::vector<std::uint8_t> bytes = readFileBytes(input.path().c_str());
  timeDecodes(state, input, [&bytes] {
    TargaImage image{};
    const TargaStatus status = decodeTargaMemory(bytes.data(), bytes.size(),
                                                 image, LOAD_GREY_AS_LUMINANCE);
    return releaseDecoded(image, status == TargaStatus::ok);
  });
}

void decodeWithPeer(benchmark::State& state, const BenchImage& input,
                    const Peer& peer, PeerSource source) {
  if (!fileReady(state, input)) return;
  // Checked for the same source that is timed, since a peer decodes files and memory through
  // separate functions. A peer that differs is marked with an error, and SummaryReporter drops
  // such runs, so it shows as "-" in the tables.
  if (!peerAgrees(peer, source, input)) {
    state.SkipWithError("its pixels differ from the loader's");
    return;
  }
  if (source == PeerSource::file) {
    const std::string path = input.path();
    timeDecodes(state, input, [&path, &peer] {
      return peer.decodeFile(path.c_str(), nullptr);
    });
    return;
  }
  const std::vector<std::uint8_t> bytes = readFileBytes(input.path().c_str());
  timeDecodes(state, input, [&bytes, &peer] {
    return peer.decodeMemory(bytes.data(), bytes.size(), nullptr);
  });
}

}  // namespace

// Registration and the summary both build names through this function and loadBenchmarkName; a
// name put together elsewhere could miss its times.
std::string peerContender(const Peer& peer, PeerSource source) {
  return std::string(peer.name) +
         (source == PeerSource::file ? "/file" : "/memory");
}

std::string loadBenchmarkName(const BenchImage& image,
                              const std::string& contender) {
  return "load/" + image.name + "/" + contender;
}

void registerLoadBenchmarks() {
  for (const BenchImage& image : comparisonImages()) {
    // Registers one row for this image. The trailing arguments reach the function after the state
    // and the image, which is how the peer rows pass their Peer and PeerSource.
    const auto add = [&image](const std::string& contender, auto function,
                              auto... arguments) {
      benchmark::RegisterBenchmark(loadBenchmarkName(image, contender).c_str(),
                                   function, image, arguments...)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    add(loadContender, loadWithTgaload);
    add(decodeFileContender, decodeFileWithTgaload);
    add(fileOrderContender, decodeFileInFileOrder);
    add(decodeMemoryContender, decodeMemoryWithTgaload);
    for (const Peer& peer : comparedPeers()) {
      for (const PeerSource source : {PeerSource::file, PeerSource::memory})
        add(peerContender(peer, source), decodeWithPeer, peer, source);
    }
    add(limitContender, readAtTheLimit);
    add(warmFloorContender, readAtTheWarmFloor);
  }
}
