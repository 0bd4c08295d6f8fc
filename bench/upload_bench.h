// Texture uploads in a headless context (Mesa's software rasteriser): a
// loaded image uploaded again and again, and the whole path from file to
// texture.

#ifndef TGALOAD_BENCH_UPLOAD_BENCH_H
#define TGALOAD_BENCH_UPLOAD_BENCH_H

// Registers the upload benchmarks.
void registerUploadBenchmarks();

#endif  // TGALOAD_BENCH_UPLOAD_BENCH_H
