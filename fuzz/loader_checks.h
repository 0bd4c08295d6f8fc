// The checks of the classic functions over one input: the header and pixel
// readers on a memory stream, and loads from a file in a headless context.

#ifndef TGALOAD_FUZZ_LOADER_CHECKS_H
#define TGALOAD_FUZZ_LOADER_CHECKS_H

#include <cstddef>
#include <cstdint>

// Makes a headless context current and opens the memory file the loads
// read. When there is no context, says so on standard error and returns
// false; checkLoader then reads from the memory stream only.
bool startLoaderChecks();

// Reads the input with readTargaHeader and readTargaPixels from a memory
// stream, then (after startLoaderChecks) from a file: through
// loadTargaTexture when its header claims at most 64 x 64 pixels, through
// loadTargaImage otherwise, with flags its length picks. Aborts when a
// promise is broken: a success leaves a whole record, with pixels kept or
// released as the flags say, and the image decodeTargaMemory hands out for
// the same bytes and grey flags; a refusal, which decodeTargaMemory makes
// too, leaves the checkerboard record and the checkerboard in the texture.
void checkLoader(const std::uint8_t* data, std::size_t size);

#endif  // TGALOAD_FUZZ_LOADER_CHECKS_H
