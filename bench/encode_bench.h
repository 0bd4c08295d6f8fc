// The encoding benchmarks: encodeTargaMemory, raw and run-length, beside
// every writer found (stb_image_write, DevIL, FreeImage) and a reference,
// on the photograph and the run-length grid files of 1024² and 4096² (24
// and 32 bits), each decoded first; and the summary of their times and of
// the run-length files' sizes.

#ifndef TGALOAD_BENCH_ENCODE_BENCH_H
#define TGALOAD_BENCH_ENCODE_BENCH_H

#include "load_summary.h"

void registerEncodeBenchmarks();

// Prints the table of the encoding benchmarks that ran.
void printEncodeSummary(const SummaryReporter& reporter);

#endif  // TGALOAD_BENCH_ENCODE_BENCH_H
