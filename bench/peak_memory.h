// Peak memory of one decode, measured in a process of its own: the growth
// of the peak resident size over the resident size just before the decode.

#ifndef TGALOAD_BENCH_PEAK_MEMORY_H
#define TGALOAD_BENCH_PEAK_MEMORY_H

// The option that makes the benchmark program a measuring child:
// "--peak-memory-of=<contender>:<path>", the contender one of
// loadTargaImage, decodeTargaFile and decodeTargaMemory.
constexpr const char* peakMemoryOption = "--peak-memory-of=";

// In the child: decodes the file as `argument` says and prints the resident
// size before the decode and the peak after it, in KiB. Returns the exit
// status.
int measurePeakMemory(const char* argument);

// In the parent: runs one child per contender and 4096 x 4096 comparison
// file written in this run, and prints each decode's growth next to
// imageSize + 1 MiB.
void printPeakMemory(const char* program);

#endif  // TGALOAD_BENCH_PEAK_MEMORY_H
