// The entry points of tgaload_fuzz and tgaload_fuzz_replay: every check over
// each input, the decoder's first (no context needed), then the classic
// functions' in a headless context made once at start.

#include <cstddef>
#include <cstdint>

#include "decode_checks.h"
#include "loader_checks.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  startLoaderChecks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  checkDecodes(data, size);
  checkLoader(data, size);
  return 0;
}
