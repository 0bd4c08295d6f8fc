// The whole-load comparison: loadTargaImage (load and release, no upload),
// stb_image on the same file, and the limit no decoder can beat.

#ifndef TGALOAD_BENCH_LOAD_BENCH_H
#define TGALOAD_BENCH_LOAD_BENCH_H

#include <string>

#include "bench_images.h"

// Who does the work in one comparison benchmark.
enum class Contender { tgaload, stbImage, limit };

// The benchmark name for a file and a contender, "load/<file>/<contender>".
std::string loadBenchmarkName(const BenchImage& image, Contender contender);

// Registers the three benchmarks of every comparison file. Needs the files
// written and a current context (the loader runs its compression probe).
void registerLoadBenchmarks();

#endif  // TGALOAD_BENCH_LOAD_BENCH_H
