// Peak memory of one load, measured in a process of its own: the growth of
// the peak resident size over the resident size just before the load.

#ifndef TGALOAD_BENCH_PEAK_MEMORY_H
#define TGALOAD_BENCH_PEAK_MEMORY_H

#include "bench_images.h"

// The option that makes the benchmark program a measuring child.
constexpr const char* peakMemoryOption = "--peak-memory-of=";

// In the child: loads `path` with a current context and prints the resident
// size before the load and the peak after it, in KiB. Returns the exit
// status.
int measurePeakMemory(const char* path);

// In the parent: runs one child per 4096 x 4096 comparison file and prints
// each load's growth next to imageSize + 1 MiB.
void printPeakMemory(const char* program);

#endif  // TGALOAD_BENCH_PEAK_MEMORY_H
