// The entry point of tgaload_fuzz_decode: the decoder's checks alone over
// each input, with no OpenGL context ever made, so many more inputs a
// second go through them.

#include <cstddef>
#include <cstdint>

#include "decode_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  checkDecodes(data, size);
  return 0;
}
