// Well-formed TGA files of every kind the decode functions read, each with
// the flags and options it is decoded with: true colour, greyscale,
// colour-mapped and 16-bit images, raw and run-length, at each origin. The
// tests of the decode functions compare decodes of them with each other
// (from a file and from memory, on several threads, through a pipe), and
// cut them short.

#ifndef TGALOAD_TESTS_DECODE_FIXTURES_H
#define TGALOAD_TESTS_DECODE_FIXTURES_H

#include <string>
#include <vector>

#include "tga_writer.h"
#include "tgaload/tgaload.h"

struct DecodeFixture {
  std::string name;
  Bytes bytes;  // the whole file, nothing after the pixel data
  LoadFlags flags;
  TargaDecodeOptions options;
  std::uint32_t format;  // the format a decode gives
};

// The fixtures at `width` x `height` pixels. Their pixels repeat in short
// runs and otherwise change from one to the next, so that run-length data
// holds both kinds of packet.
std::vector<DecodeFixture> decodeFixtures(std::uint16_t width,
                                          std::uint16_t height);

// Every combination of honourOrigin, the two expansions and
// fileChannelOrder.
std::vector<TargaDecodeOptions> everyOptionCombination();

#endif  // TGALOAD_TESTS_DECODE_FIXTURES_H
