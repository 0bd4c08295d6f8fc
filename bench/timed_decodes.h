// The timing loop the decode benchmarks share.

#ifndef TGALOAD_BENCH_TIMED_DECODES_H
#define TGALOAD_BENCH_TIMED_DECODES_H

#include <benchmark/benchmark.h>
#include <tgaload/tgaload.h>

#include "bench_images.h"

// Writes the file unless it was written already; when that fails, skips
// the benchmark and returns false.
inline bool fileReady(benchmark::State& state, const BenchImage& input) {
  if (ensureWritten(input)) return true;
  state.SkipWithError("the file could not be written");
  return false;
}

// Decodes with `decode` in every iteration, which returns whether it
// succeeded.
template <typename Decode>
void timeDecodes(benchmark::State& state, const BenchImage& input,
                 Decode decode) {
  for (auto _ : state) {
    if (!decode()) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.decodedBytes());
}

// Passes the decoded image to DoNotOptimize, releases it and says whether
// the decode succeeded.
inline bool releaseDecoded(TargaImage& image, bool decoded) {
  benchmark::DoNotOptimize(image.pixels);
  releaseTargaPixels(image);
  return decoded;
}

#endif  // TGALOAD_BENCH_TIMED_DECODES_H
