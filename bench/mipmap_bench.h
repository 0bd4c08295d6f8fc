// Mipmap chains: buildTargaMipmaps beside stb_image_resize's box filter
// building the same chain level by level, both alpha-weighted, as stored
// and in linear light.

#ifndef TGALOAD_BENCH_MIPMAP_BENCH_H
#define TGALOAD_BENCH_MIPMAP_BENCH_H

void registerMipmapBenchmarks();

#endif  // TGALOAD_BENCH_MIPMAP_BENCH_H
