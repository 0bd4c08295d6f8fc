// The two floors of the whole-load comparison: what reading the file costs
// a decoder that does nothing else.
//
// The limit: the file read as the decoder reads it, the 18-byte header into
// a local array and then the rest. A raw file's rest goes, with one read,
// into a fresh buffer of its size, as the decoder reads raw data straight
// into its pixel buffer. A run-length file's rest is read in blocks of the
// decoder's size into one block kept for the run (the decoder too reads
// into a small block that the allocator hands back warm), and the decoded
// size is then written once into a fresh buffer. Fresh buffers come from
// the decoder's own allocation code, so the limit pays what the decoder
// pays for fresh memory and no more: no 4 KiB page faults on a buffer the
// decoder never has.
//
// The warm floor: the file read with one read, and for a run-length file the
// decoded size written, into buffers of their sizes made and touched before
// the timing starts, as by a program that reuses its buffers: what is left
// is the system call and the copy.

#ifndef TGALOAD_BENCH_READ_FLOORS_H
#define TGALOAD_BENCH_READ_FLOORS_H

#include <benchmark/benchmark.h>

#include "bench_images.h"

void readAtTheLimit(benchmark::State& state, const BenchImage& input);
void readAtTheWarmFloor(benchmark::State& state, const BenchImage& input);

#endif  // TGALOAD_BENCH_READ_FLOORS_H
