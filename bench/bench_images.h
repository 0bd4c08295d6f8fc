// The benchmark's input files, in a temporary folder of their own: the
// comparison grid (every side, raw and run-length, 24 and 32 bits), a
// photograph, and a 1024 x 1024 picture for the upload benchmarks. A file is
// written the first time a benchmark asks for it, so a filtered run writes
// only what it measures.

#ifndef TGALOAD_BENCH_BENCH_IMAGES_H
#define TGALOAD_BENCH_BENCH_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

// What a file's pixels are.
enum class Content {
  random,   // random pixels (raw) or random packets of random length
  picture,  // a skyline: smooth sky, flat fronts, noisy grass
  photo,    // ImageMagick's built-in logo, scaled up
};

// One input file and what it decodes to.
struct BenchImage {
  std::string name;  // file name without ".tga"; part of benchmark names
  int width;
  int height;
  int bytesPerPixel;
  bool runLength;
  Content content;

  std::int64_t decodedBytes() const {
    return std::int64_t{width} * height * bytesPerPixel;
  }
  std::string path() const;
};

// The sides of the comparison grid.
constexpr int gridSides[] = {256, 1024, 2048, 4096};

// The grid file of a side, depth and encoding ("raw24_1024", "rle32_256").
BenchImage gridImage(int side, int bytesPerPixel, bool runLength);

// The files of the whole-load comparison: the grid, side by side, then the
// photograph when ImageMagick's `convert` is there to make it.
const std::vector<BenchImage>& comparisonImages();

// The skyline pictures the upload benchmarks use.
const BenchImage& skylineRaw24();
const BenchImage& skylineRle32();

// Makes the folder; false when it cannot be made.
bool createBenchFolder();

// Writes the file unless it was written already; false when that fails.
bool ensureWritten(const BenchImage& image);

// Whether the file has been written in this run.
bool isWritten(const BenchImage& image);

// The size of a written file in bytes, or -1.
std::int64_t fileBytes(const BenchImage& image);

// Lists the files written so far with their sizes, in the comparison's
// order.
void printBenchImages();

// Removes the files and the folder.
void removeBenchImages();

#endif  // TGALOAD_BENCH_BENCH_IMAGES_H
