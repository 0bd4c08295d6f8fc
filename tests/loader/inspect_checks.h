// What the inspection tests share: an inspection's every field in words,
// inspections from memory and from a file that must agree, decodes with
// alphaAsDeclared, and the hand-built TGA 2.0 files they look at.

#ifndef TGALOAD_TESTS_INSPECT_CHECKS_H
#define TGALOAD_TESTS_INSPECT_CHECKS_H

#include <string>
#include <vector>

#include "decode_results.h"
#include "extension_area.h"
#include "tgaload/tgaload.h"

// Every field of `info`, in words, so that two inspections compare as text
// and a difference shows where it is.
std::string describe(TargaStatus status, const TargaFileInfo& info);

// A record full of bytes no inspection leaves, so that one that forgets a
// field is seen.
TargaFileInfo dirtyInfo();

// Inspected from memory (a heap copy of exactly the file's size, so that a
// read past it is a sanitizer finding) and from a file, which must agree
// and give `expected`; the inspection.
TargaFileInfo inspectBoth(const Bytes& bytes, TargaStatus expected);

TargaDecodeOptions alphaAsDeclared();

// The alpha bytes of a decoded 4-byte image.
Bytes alphaOf(const DecodeResult& result);

// Decoded with alphaAsDeclared from memory and from a file: both alike,
// with the alpha bytes `alpha`. The decode from memory.
DecodeResult expectDecodedAlpha(const Bytes& bytes, const Bytes& alpha);

// A TGA 2.0 file as TrueVision's 32-bit sample is: run-length 32-bit pixels
// whose alpha bytes are all 0, an image ID, and `area` with its footer.
Bytes sampleLikeFile(const ExtensionFields& area);

// 2 x 1 pixels of 32 bits, alpha 0x40, and nothing after them: an area of
// AttributesType 0 that counted would make the alpha 255.
Bytes alphaImage();

// 3 x 2 pixels of 32 bits, raw (imageType 2) or run-length (10), every alpha
// byte `alpha` and no extension area; and the same with an area of
// `attributesType` and its footer.
Bytes alphaImageOf(std::uint8_t imageType, std::uint8_t alpha);
Bytes declaringAlpha(const Bytes& image, std::uint8_t attributesType);

// alphaImage() with footers that lie, or with none: none of them has an
// extension area that counts.
struct LyingFooter {
  const char* name;
  Bytes bytes;
  bool hasFooter;  // the last 26 bytes are a footer
  bool decodes;    // the file holds the whole image (one does not)
};
std::vector<LyingFooter> lyingFooters();

// alphaImage() with areas of AttributesType 0 that count: before the pixel
// data (the 165 entries of a colour map true colour passes over), and right
// up to the footer a byte after the pixel data.
Bytes areaBeforeThePixels();
Bytes areaUpToTheFooter();

#endif  // TGALOAD_TESTS_INSPECT_CHECKS_H
