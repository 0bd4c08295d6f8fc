// The benchmark's input files: one 1024 x 1024 picture, stored as a raw
// 24-bit file and as a run-length encoded 32-bit file.

#ifndef TGALOAD_BENCH_BENCH_IMAGES_H
#define TGALOAD_BENCH_BENCH_IMAGES_H

#include <cstdint>

constexpr int benchSide = 1024;

// One input file and the size of its decoded pixels.
struct BenchImage {
  const char* path;
  int bytesPerPixel;

  std::int64_t decodedBytes() const {
    return std::int64_t{benchSide} * benchSide * bytesPerPixel;
  }
};

constexpr BenchImage raw24Image{"bench_raw24.tga", 3};
constexpr BenchImage rle32Image{"bench_rle32.tga", 4};

// Writes both files into the working directory and prints their sizes.
// Returns false when one cannot be written.
bool writeBenchImages();

// Removes the files written by writeBenchImages.
void removeBenchImages();

#endif  // TGALOAD_BENCH_BENCH_IMAGES_H
