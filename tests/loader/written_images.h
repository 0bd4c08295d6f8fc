// Records for the writer's tests: pixels with runs of every length that
// matters (single pixels, pairs, runs past 128, runs across row ends), the
// formats the writer takes and how each decodes back, and the writer's
// output as bytes.

#ifndef TGALOAD_TESTS_WRITTEN_IMAGES_H
#define TGALOAD_TESTS_WRITTEN_IMAGES_H

#include <string>
#include <vector>

#include "tga_writer.h"
#include "tgaload/tgaload.h"
#include "written_formats.h"

struct Shape {
  int width;
  int height;
};

// The formats the writer takes, every one of which the decoder hands out,
// so that a file decodes back to them.
const std::vector<WrittenFormat>& roundTripFormats();

// Pixels for a width x height image: runs of 1, 2, 3, 127 to 130 and 300
// pixels and more, laid end to end over the whole image, so that runs cross
// row ends; the run values come from a fixed-seed generator (every byte of
// a pixel).
Bytes runPixels(int width, int height, int bytesPerPixel, std::uint32_t seed);

// A record of `format` over `pixels`, which must outlive it.
TargaImage recordOf(const WrittenFormat& format, int width, int height,
                    Bytes& pixels);

// encodeTargaMemory into a buffer of encodeTargaBound bytes; fails the test
// (and gives nothing) on anything but ok or a length beyond the bound.
Bytes encodeToBytes(const TargaImage& image, const TargaWriteOptions& options);

// The eight layouts: raw or run-length, either origin, with or without the
// extension area.
std::vector<TargaWriteOptions> everyLayout();

// The options in words, for traces.
std::string describe(const TargaWriteOptions& options);

// `pixels` (rows of width * bytesPerPixel bytes) with the rows in reverse
// order.
Bytes rowsReversed(const Bytes& pixels, int width, int height,
                   int bytesPerPixel);

#endif  // TGALOAD_TESTS_WRITTEN_IMAGES_H
