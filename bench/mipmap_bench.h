// Mipmap chains: buildTargaMipmaps beside stb_image_resize's box filter
// building the same chain level by level, both alpha-weighted, as stored
// and in linear light.

#ifndef TGALOAD_BENCH_MIPMAP_BENCH_H
#define TGALOAD_BENCH_MIPMAP_BENCH_H

#include <tgaload/decode.h>

void registerMipmapBenchmarks();

// The level orders, and chains from pixels in memory uploaded
// (mipmap_upload_bench.cpp).
void registerMipmapUploadBenchmarks();

// The benchmarks' image of a side (4096 or 4095) and 3 or 4 bytes a pixel
// (4095 has only 4), made on first use and kept.
const TargaImage& mipmapBenchImage(int side, int channels);

#endif  // TGALOAD_BENCH_MIPMAP_BENCH_H
