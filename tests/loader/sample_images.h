// Sample images for the tests that feed the loader in unusual ways (pipes,
// FIFOs, odd files, several threads, small stacks): a whole file and the
// pixels a load must give for it. Pixel and colour-map bytes are never zero.

#ifndef TGALOAD_TESTS_SAMPLE_IMAGES_H
#define TGALOAD_TESTS_SAMPLE_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tga_writer.h"
#include "tgaload/tgaload.h"

struct SampleImage {
  std::string name;
  Bytes file;            // the whole TGA file
  bool colourMapped;     // decoded only with expandColourMaps
  std::uint32_t format;  // GL_RGB or GL_RGBA
  Bytes pixels;          // the record's buffer after the load, all of it
};

// Raw true colour of 24 or 32 bits, with an ID field of `idLength` bytes.
SampleImage rawSample(int width, int height, int depth, int idLength = 0);

// Run-length true colour of 24 or 32 bits: runs and raw packets in turn.
SampleImage runLengthSample(int width, int height, int depth);

// 8-bit indices into a map of 256 entries of 24 bits, raw.
SampleImage colourMappedSample(int width, int height);

// The options a decode of `sample` needs.
TargaDecodeOptions sampleOptions(const SampleImage& sample);

// The two ways in from a path: loadTargaImage, in the current context, and
// decodeTargaFile, which needs none.
enum class EntryPoint { loadTargaImage, decodeTargaFile };

const char* entryPointName(EntryPoint entry);

// The entry points that take `sample`: loadTargaImage refuses colour maps.
std::vector<EntryPoint> entryPointsFor(const SampleImage& sample);

struct LoadOutcome {
  bool loaded;
  std::string refusal;  // the failure line's message; "" once loaded
  std::uint32_t format;
  Bytes pixels;  // the buffer a load gave, all imageSize bytes of it
};

// Loads `path` through `entry` with `options` (decodeTargaFile only) and
// frees what it loaded. loadTargaImage gets a texture of its own, deleted
// afterwards, and its failure line is captured.
LoadOutcome loadThrough(EntryPoint entry, const std::string& path,
                        const TargaDecodeOptions& options = {});

// Expects `outcome` to be `sample` loaded whole.
void expectLoadedWhole(const LoadOutcome& outcome, const SampleImage& sample);

#endif  // TGALOAD_TESTS_SAMPLE_IMAGES_H
