// The two floors of the whole-load comparison: what reading the file costs
// a decoder that does nothing else.
//
// The limit: the file's bytes read into a fresh buffer, the 18-byte header
// into a local array and the rest, with one read, into a buffer of its size
// (so it lands in memory as the loader's pixel data does; how far a copy's
// destination sits from its source within a page changes its speed on some
// processors). For a run-length file it also writes the decoded size once
// into a fresh buffer. Its buffers are fresh memory got as the decoder gets
// its own (huge pages advised, the largest starting on a huge-page
// boundary), so it pays what the loader pays for fresh memory and no more.
//
// The warm floor: the same reads and writes into buffers of the same sizes
// made and touched before the timing starts, as by a program that reuses
// its buffers: what is left is the system call and the copy.

#ifndef TGALOAD_BENCH_READ_FLOORS_H
#define TGALOAD_BENCH_READ_FLOORS_H

#include <benchmark/benchmark.h>

#include "bench_images.h"

void readAtTheLimit(benchmark::State& state, const BenchImage& input);
void readAtTheWarmFloor(benchmark::State& state, const BenchImage& input);

#endif  // TGALOAD_BENCH_READ_FLOORS_H
