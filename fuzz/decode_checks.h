// The decoder's checks over one input: decodeTargaMemory with every
// combination of TargaDecodeOptions. No OpenGL context is needed.

#ifndef TGALOAD_FUZZ_DECODE_CHECKS_H
#define TGALOAD_FUZZ_DECODE_CHECKS_H

#include <tgaload/tgaload.h>

#include <cstddef>
#include <cstdint>

// The grey flags of every decode and load of an input of `size` bytes: its
// length picks them (none, luminance, alpha or both, from its last two
// bits), so that its bytes stay the file's.
LoadFlags greyFlagsFor(std::size_t size);

// Decodes the `size` bytes at `data`, copied into a heap buffer of exactly
// that size, 64 times: once with each combination of the six options, and
// inspects them with inspectTargaMemory. Aborts when a promise is broken:
// - a success hands out a whole image: pixels, sides, a format the image
//   type, grey flags and options allow, bytesPerPixel of that format and
//   imageSize their product, every byte of which is read;
// - a refusal leaves `pixels` null and `format` as it was, and has a
//   message;
// - honourOrigin changes the outcome only by reordering rows and columns as
//   the origin bits say, topRowFirst (32 decodes more, with honourOrigin
//   half of them) likewise with the top row first, and the expansions
//   change nothing for images they do not apply to;
// - fileChannelOrder only exchanges blue and red of colour, fourChannels
//   only widens every pixel to four bytes, and alphaAsDeclared only
//   settles the alpha as the extension area inspect finds declares it;
// - inspect succeeds exactly when there is a header, reads the header a
//   decode reads, and never reads outside the bytes;
// - the input is left as it was;
// - each image decoded is written back and decodes to itself
//   (checkEncodesBack);
// - the mipmap chain of each image decoded is built, every level at its
//   size and every byte of it read (an empty image's is refused).
void checkDecodes(const std::uint8_t* data, std::size_t size);

// True when two records describe the same buffer: sides, format,
// bytesPerPixel and imageSize.
bool sameDescription(const TargaImage& a, const TargaImage& b);

// True when two records with pixels hold the same image: the same
// description and every byte alike.
bool sameImage(const TargaImage& a, const TargaImage& b);

#endif  // TGALOAD_FUZZ_DECODE_CHECKS_H
