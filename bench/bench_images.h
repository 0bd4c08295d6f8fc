// The benchmark's input files, written into a temporary folder of their own:
// a 1024 x 1024 picture for the upload benchmarks, and the set
// the whole-load comparison runs on.

#ifndef TGALOAD_BENCH_BENCH_IMAGES_H
#define TGALOAD_BENCH_BENCH_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

// One input file and what it decodes to.
struct BenchImage {
  const char* name;  // file name inside the benchmark's folder
  int width;
  int height;
  int bytesPerPixel;
  bool runLength;

  std::int64_t decodedBytes() const {
    return std::int64_t{width} * height * bytesPerPixel;
  }
  std::string path() const;
};

// A skyline picture: smooth sky, flat fronts and noisy grass.
constexpr BenchImage raw24Image{"skyline_raw24.tga", 1024, 1024, 3, false};
constexpr BenchImage rle32Image{"skyline_rle32.tga", 1024, 1024, 4, true};

// Creates the folder and writes every file into it, printing their sizes.
// Returns false when one cannot be written; a file that needs ImageMagick is
// left out, with a note, when `convert` is missing.
bool writeBenchImages();

// The files of the whole-load comparison that writeBenchImages wrote.
const std::vector<BenchImage>& comparisonImages();

// The size of a written file in bytes.
std::int64_t fileBytes(const BenchImage& image);

// Removes the files and the folder.
void removeBenchImages();

#endif  // TGALOAD_BENCH_BENCH_IMAGES_H
