// The encoding benchmarks. Every contender writes into the same output
// buffer, allocated and touched before the timing starts (FreeImage into a
// memory stream of its own, reused the same way), so none pays a page fault
// another does not. The record is the input file decoded with honourOrigin;
// the peers get the same pixels.
//
// The reference, "copy_exchange", is the least a raw encoding of a colour
// image does: the 18 header bytes and the pixels copied into the buffer with
// blue and red exchanged, by the same exchange the library uses (its
// pixel_order.cpp is compiled into the benchmark).

#include "encode_bench.h"

#include <benchmark/benchmark.h>
#include <tgaload/tgaload.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_images.h"
#include "encode_peer.h"
#include "file_bytes.h"
#include "pixels/pixel_order.h"

namespace {

constexpr const char* tgaloadContender = "encodeTargaMemory";
constexpr const char* referenceContender = "copy_exchange";
constexpr std::size_t headerBytes = 18;
// Room past the bound for what a peer adds (an extension area of its own).
constexpr std::size_t peerSlack = 64 * 1024;

// One decoded input, kept for the whole run, with its output buffer; its
// pixels are released with it, at exit.
struct EncodeInput {
  TargaImage image{};
  std::vector<std::uint8_t> output;
  bool ready = false;

  EncodeInput() = default;
  EncodeInput(const EncodeInput&) = delete;
  EncodeInput& operator=(const EncodeInput&) = delete;
  ~EncodeInput() { releaseTargaPixels(image); }
};

std::map<std::string, EncodeInput>& inputs() {
  static std::map<std::string, EncodeInput> decoded;
  return decoded;
}

std::vector<BenchImage> encodeFiles() {
  std::vector<BenchImage> files;
  for (const BenchImage& image : comparisonImages()) {
    if (image.content == Content::photo) files.push_back(image);
  }
  for (const int side : {1024, 4096}) {
    for (const int bytesPerPixel : {3, 4})
      files.push_back(gridImage(side, bytesPerPixel, true));
  }
  return files;
}

// The decoded input and its touched output buffer, or null (the benchmark
// is skipped).
EncodeInput* inputFor(benchmark::State& state, const BenchImage& file) {
  EncodeInput& input = inputs()[file.name];
  if (input.ready) return &input;
  if (!ensureWritten(file)) {
    state.SkipWithError("the file could not be written");
    return nullptr;
  }
  const std::vector<std::uint8_t> bytes = readFileBytes(file.path().c_str());
  TargaDecodeOptions options;
  options.honourOrigin = true;
  if (decodeTargaMemory(bytes.data(), bytes.size(), input.image, 0, options) !=
      TargaStatus::ok) {
    state.SkipWithError("the file could not be decoded");
    return nullptr;
  }
  input.output.assign(encodeTargaBound(input.image) + peerSlack, 0xA5);
  input.ready = true;
  return &input;
}

template <typename Encode>
void timeEncodes(benchmark::State& state, const EncodeInput& input,
                 Encode encode) {
  for (auto _ : state) {
    if (!encode()) {
      state.SkipWithError("encoding failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * input.image.imageSize);
}

void encodeWithTgaload(benchmark::State& state, const BenchImage& file,
                       bool runLength) {
  EncodeInput* input = inputFor(state, file);
  if (!input) return;
  TargaWriteOptions options;
  options.runLength = runLength;
  timeEncodes(state, *input, [input, &options] {
    std::size_t written = 0;
    return encodeTargaMemory(input->image, input->output.data(),
                             input->output.size(), written,
                             options) == TargaStatus::ok;
  });
}

void encodeWithPeer(benchmark::State& state, const BenchImage& file,
                    const EncodePeer& peer, bool runLength) {
  EncodeInput* input = inputFor(state, file);
  if (!input) return;
  void* prepared = peer.prepare(input->image);
  if (!prepared) {
    state.SkipWithError("the peer could not take the image");
    return;
  }
  timeEncodes(state, *input, [input, &peer, prepared, runLength] {
    return peer.encode(prepared, runLength, input->output.data(),
                       input->output.size()) > 0;
  });
  peer.release(prepared);
}

void copyWithExchange(benchmark::State& state, const BenchImage& file) {
  EncodeInput* input = inputFor(state, file);
  if (!input) return;
  timeEncodes(state, *input, [input] {
    std::uint8_t header[headerBytes] = {0, 0, 2};
    std::uint8_t* out = input->output.data();
    std::memcpy(out, header, headerBytes);
    tgaload_detail::convertPixels(
        input->image.pixels, out + headerBytes,
        static_cast<std::size_t>(input->image.imageSize),
        input->image.bytesPerPixel);
    return true;
  });
}

std::string encodeBenchmarkName(const BenchImage& file,
                                const std::string& contender) {
  return "encode/" + file.name + "/" + contender;
}

std::string withEncoding(const std::string& name, bool runLength) {
  return name + (runLength ? "/rle" : "/raw");
}

// The sizes of the run-length files, without the extension area and footer
// for ours, as a note beside the times: ours and stb_image_write's.
void printSizes(const BenchImage& file) {
  const auto found = inputs().find(file.name);
  if (found == inputs().end() || !found->second.ready) return;
  EncodeInput& input = found->second;
  TargaWriteOptions options;
  options.extensionArea = false;
  std::size_t ours = 0;
  encodeTargaMemory(input.image, input.output.data(), input.output.size(), ours,
                    options);
  std::printf("  %-14s run-length bytes: encodeTargaMemory %zu",
              file.name.c_str(), ours);
  for (const EncodePeer& peer : encodePeers()) {
    void* prepared = peer.prepare(input.image);
    if (!prepared) continue;
    std::printf(
        ", %s %zu", peer.name,
        peer.encode(prepared, true, input.output.data(), input.output.size()));
    peer.release(prepared);
  }
  std::printf("\n");
}

}  // namespace

void registerEncodeBenchmarks() {
  for (const BenchImage& file : encodeFiles()) {
    const auto add = [&file](const std::string& contender, auto function,
                             auto... arguments) {
      benchmark::RegisterBenchmark(encodeBenchmarkName(file, contender).c_str(),
                                   function, file, arguments...)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    for (const bool runLength : {true, false}) {
      add(withEncoding(tgaloadContender, runLength), encodeWithTgaload,
          runLength);
      for (const EncodePeer& peer : encodePeers())
        add(withEncoding(peer.name, runLength), encodeWithPeer, peer,
            runLength);
    }
    add(referenceContender, copyWithExchange);
  }
}

void printEncodeSummary(const SummaryReporter& reporter) {
  std::vector<std::string> contenders;
  for (const bool runLength : {true, false}) {
    contenders.push_back(withEncoding(tgaloadContender, runLength));
    for (const EncodePeer& peer : encodePeers())
      contenders.push_back(withEncoding(peer.name, runLength));
  }
  contenders.emplace_back(referenceContender);
  bool header = false;
  for (const BenchImage& file : encodeFiles()) {
    if (reporter.medianSeconds(encodeBenchmarkName(file, contenders[0])) < 0)
      continue;
    if (!header) {
      std::printf(
          "\nEncoding, median ms (stb_image_write / ours run-length; "
          "ours raw / copy_exchange):\n%-14s",
          "");
      for (const std::string& contender : contenders)
        std::printf(" %s", contender.c_str());
      std::printf("\n");
      header = true;
    }
    std::printf("%-14s", file.name.c_str());
    std::map<std::string, double> times;
    for (const std::string& contender : contenders) {
      const double seconds =
          reporter.medianSeconds(encodeBenchmarkName(file, contender));
      times[contender] = seconds;
      if (seconds < 0)
        std::printf(" -");
      else
        std::printf(" %.3g", seconds * 1e3);
    }
    const double oursRle = times[withEncoding(tgaloadContender, true)];
    const double stbRle = times[withEncoding("stb_image_write", true)];
    const double oursRaw = times[withEncoding(tgaloadContender, false)];
    const double reference = times[referenceContender];
    if (oursRle > 0 && stbRle > 0) std::printf("  %.1fx", stbRle / oursRle);
    if (oursRaw > 0 && reference > 0)
      std::printf("  %.2fx", oursRaw / reference);
    std::printf("\n");
  }
  if (!header) return;
  for (const BenchImage& file : encodeFiles()) printSizes(file);
}
