// Texture uploads in a headless context (Mesa's software rasteriser): a
// loaded image uploaded again and again, and the whole path from file to
// texture, the loader's beside every peer that offers it.

#ifndef TGALOAD_BENCH_UPLOAD_BENCH_H
#define TGALOAD_BENCH_UPLOAD_BENCH_H

#include <string>

// The contender of the loader's own whole path.
constexpr const char* textureContender = "tgaload";

// The name of a whole-path benchmark: "texture/<side>/<contender>/level0"
// (one level, glTexImage2D) or ".../four_bit_mipmaps" (the demo's way:
// 4-bit internal formats, a mipmap chain from gluBuild2DMipmaps).
std::string textureBenchmarkName(int side, const std::string& contender,
                                 bool mipmaps);

// Registers the upload benchmarks and, for every grid side, the whole path
// on that side's 24-bit raw file.
void registerUploadBenchmarks();

#endif  // TGALOAD_BENCH_UPLOAD_BENCH_H
