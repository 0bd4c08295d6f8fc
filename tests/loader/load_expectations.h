// A load through loadTargaImage with its standard output captured, and what
// it must leave: a refusal prints its one line and leaves the checkerboard,
// in the record and in the bound texture; a success prints nothing.

#ifndef TGALOAD_TESTS_LOAD_EXPECTATIONS_H
#define TGALOAD_TESTS_LOAD_EXPECTATIONS_H

#include <cstdint>
#include <functional>
#include <string>

#include "tgaload/tgaload.h"

// A format that no load gives: a record holding it shows whether a load
// kept the format or replaced it.
constexpr std::uint32_t earlierFormat = 0xF00D;

// A record as a caller may hand it over: format earlierFormat, pixels
// pointing at `notFromMalloc`, a buffer that no call may free.
TargaImage recordWithEarlierValues(std::uint8_t* notFromMalloc);

// What a call returned, and what it printed on standard output.
struct CapturedLoad {
  int result;
  std::string output;
};

// Runs `load` (a loadTargaImage or loadTargaTexture call) with standard
// output captured.
CapturedLoad capturingStdout(const std::function<int()>& load);

// loadTargaImage(path, image, flags) with standard output captured.
CapturedLoad loadCapturingStdout(const std::string& path, TargaImage& image,
                                 LoadFlags flags);

// `load` of `path` as a refusal with `message`: 0 returned, the one line
// "<message> - <path>" printed, `image` describing the checkerboard and the
// bound texture holding it.
void expectRefusedWithCheckerboard(const CapturedLoad& load,
                                   const TargaImage& image,
                                   const std::string& path,
                                   const std::string& message);

// `load` as a success: 1 returned, nothing printed.
void expectLoadedSilently(const CapturedLoad& load);

#endif  // TGALOAD_TESTS_LOAD_EXPECTATIONS_H
