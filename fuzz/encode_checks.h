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

// Compresses `image`, a successful decode's record of at most 1 MiB, into
// each block format in a buffer of exactly targaBlockBytes (so a write past
// it is a sanitizer finding) and a guard byte. Aborts when a promise is
// broken:
// - the record's format is taken exactly by the block formats that take it
//   (RGB, BGR and their four-byte forms by BC1, the four-byte ones by BC3,
//   luminance and alpha by BC4, luminance-alpha by BC5); any other is
//   refused as invalidImageRecord with nothing written, and a buffer a byte
//   short as bufferTooSmall;
// - every BC1 block and BC3 colour has its first endpoint above the second,
//   or both equal and every selector 0; every BC4 channel block its first
//   endpoint at least the second, every selector 0 when equal.
void checkCompressesIntoBlocks(const TargaImage& image);

#endif  // TGALOAD_FUZZ_ENCODE_CHECKS_H
