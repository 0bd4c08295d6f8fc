// The benchmark program: registers the whole-load comparison and the
// texture benchmarks, runs them (each input file is written, and each peer's
// pixels checked against the loader's on it, the first time a benchmark
// needs it), prints the summary, the input files and the peak memory of a
// decode, and removes the files. It fails when a peer's pixels differ from
// the loader's (that peer is not timed on that file).
//
// Unless told otherwise it repeats every benchmark 15 times, interleaved at
// random, and the summary takes the medians; each repetition runs for at
// least 0.1 s. Google Benchmark's own options apply (--benchmark_filter,
// --benchmark_repetitions, --benchmark_min_time,
// --benchmark_out=FILE --benchmark_out_format=json, ...). The summary says
// how many processors the run had: `taskset -c 3 tgaload_bench` gives the
// figures for one processor.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_images.h"
#include "encode_bench.h"
#include "four_channel_bench.h"
#include "gl_context.h"
#include "load_bench.h"
#include "load_summary.h"
#include "mipmap_bench.h"
#include "peak_memory.h"
#include "peer_check.h"
#include "upload_bench.h"

namespace {

bool hasOption(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], peakMemoryOption,
                                std::strlen(peakMemoryOption)) == 0)
    return measurePeakMemory(argv[1] + std::strlen(peakMemoryOption));

  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=15";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string minTime = "--benchmark_min_time=0.1";
  if (!hasOption(argc, argv, "--benchmark_repetitions")) {
    args.push_back(repetitions.data());
    if (!hasOption(argc, argv, "--benchmark_enable_random_interleaving"))
      args.push_back(interleaving.data());
  }
  if (!hasOption(argc, argv, "--benchmark_min_time"))
    args.push_back(minTime.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  if (!createBenchFolder()) {
    std::fprintf(stderr, "cannot make the folder for the benchmark images\n");
    return 1;
  }
  // The loader's compression probe needs a current context.
  const bool context = makeHeadlessGlContextCurrent();
  if (!context) std::fprintf(stderr, "no headless OpenGL context\n");
  if (context) {
    registerLoadBenchmarks();
    registerUploadBenchmarks();
    registerEncodeBenchmarks();
    registerFourChannelBenchmarks();
    registerMipmapBenchmarks();
    registerMipmapUploadBenchmarks();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printLoadSummary(reporter);
    printEncodeSummary(reporter);
    printFourChannelSummary(reporter);
    printBenchImages();
    printPeakMemory(argv[0]);
  }
  benchmark::Shutdown();
  removeBenchImages();
  if (anyPeerDisagreed())
    std::fprintf(stderr, "a peer's pixels differ from the loader's\n");
  return context && !anyPeerDisagreed() ? 0 : 1;
}
