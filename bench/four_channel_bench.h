// Decoding to four channels a pixel: decodeTargaFile and decodeTargaMemory
// with fourChannels on 24-bit files, raw and run-length, beside every peer
// asked for four channels and beside a floor.

#ifndef TGALOAD_BENCH_FOUR_CHANNEL_BENCH_H
#define TGALOAD_BENCH_FOUR_CHANNEL_BENCH_H

#include "load_summary.h"

// Registers the benchmarks, "four/<file>/<contender>".
void registerFourChannelBenchmarks();

// Prints their medians as a table, leaving out the files that did not run.
void printFourChannelSummary(const SummaryReporter& reporter);

#endif  // TGALOAD_BENCH_FOUR_CHANNEL_BENCH_H
