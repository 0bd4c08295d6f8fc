// The writer's check over each image the decoder hands out: written back
// and decoded again, it must be the same image.

#ifndef TGALOAD_FUZZ_ENCODE_CHECKS_H
#define TGALOAD_FUZZ_ENCODE_CHECKS_H

#include <tgaload/tgaload.h>

// Encodes `image`, a successful decode's record, with the write options
// `choice` picks (its three low bits: raw, rows from the top, no extension
// area) into a buffer of encodeTargaBound bytes, and decodes the result
// with honourOrigin. Aborts when a promise is broken:
// - a record in a format the writer takes, with that format's pixel size,
//   is written (ok, at most the bound, no byte past what it says), and any
//   other is refused as invalidImageRecord with nothing written;
// - the file decodes to the same sides, format, pixel size and pixels.
void checkEncodesBack(const TargaImage& image, int choice);

#endif  // TGALOAD_FUZZ_ENCODE_CHECKS_H
