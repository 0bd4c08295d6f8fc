/*
 * Builds TGA files in memory together with the pixels a correct load must give, then loads such a
 * file and compares. The expected pixels come from the same pattern as the file bytes, put in
 * OpenGL order here, so they do not depend on the loader under test. A caller writes a sample's
 * bytes to a path, runs loadThrough for each entry point that entryPointsFor allows, with
 * sampleOptions, and hands the outcome to expectLoadedWhole. Going through loadTargaImage needs a
 * current OpenGL context.
 */
#include "sample_images.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "stdout_capture.h"

namespace {

// A byte of a varied pattern, 1 to 251.
std::uint8_t patternByte(std::size_t at) {
  // 251 is prime, so 251 positions in a row from a multiple of 251 give 251 different values, and
  // at / 251 shifts the next block by one: position 0 gives 1, position 251 gives 2. Zero never
  // occurs, so a byte left zeroed shows.
  return static_cast<std::uint8_t>(1 + (at * 37 + at / 251) % 251);
}

// `count` pixels of `size` bytes in file order; with `runLength` above 1,
// each pixel repeats that many times over the first half of the image.
Bytes filePixels(std::size_t count, int size, std::size_t runLength) {
  Bytes out;
  out.reserve(count * size);
  for (std::size_t i = 0; i < count; ++i) {
    // With runLength 5 and 20 pixels, pixels 0 to 4 share value 0, 5 to 9 share value 1, and from
    // 10 on each has its own. runLength must not be 0.
    const std::size_t value = i < count / 2 ? i / runLength : i;
    for (int c = 0; c < size; ++c) out.push_back(patternByte(value * size + c));
  }
  return out;
}

// File order into OpenGL order: bytes 0 and 2 exchanged in every pixel.
Bytes glOrder(Bytes pixels, int size) {
  // `size` must be 3 or 4, as byte 2 of each pixel is touched; a fourth byte, alpha, stays in
  // place.
  for (std::size_t at = 0; at + size <= pixels.size(); at += size)
    std::swap(pixels[at], pixels[at + 2]);
  return pixels;
}

std::string describe(const char* kind, int width, int height, int depth) {
  return std::string(kind) + " " + std::to_string(width) + " x " +
         std::to_string(height) + " x " + std::to_string(depth);
}

// The header stores sides in 16 bits, so a length above 65535 would wrap and no longer match the
// pixel count.
std::uint16_t side(int length) { return static_cast<std::uint16_t>(length); }

}  // namespace

SampleImage rawSample(int width, int height, int depth, int idLength) {
  const int size = depth / 8;
  const Bytes pixels = filePixels(std::size_t(width) * height, size, 1);
  TgaFile file = tgaImage(2, side(width), side(height),
                          static_cast<std::uint8_t>(depth), pixels);
  file.id = Bytes(idLength, 'I');
  return {describe("raw", width, height, depth), tgaBytes(file), false,
          size == 4 ? GLenum{GL_RGBA} : GLenum{GL_RGB}, glOrder(pixels, size)};
}

// Runs of 5 fill the first half and changing pixels the second, so the encoder gets both kinds of
// data. The expected pixels come from the unencoded bytes.
SampleImage runLengthSample(int width, int height, int depth) {
  const int size = depth / 8;
  const Bytes pixels = filePixels(std::size_t(width) * height, size, 5);
  const TgaFile file =
      tgaImage(10, side(width), side(height), static_cast<std::uint8_t>(depth),
               encodeRle(pixels, size, width));
  return {describe("run-length", width, height, depth), tgaBytes(file), false,
          size == 4 ? GLenum{GL_RGBA} : GLenum{GL_RGB}, glOrder(pixels, size)};
}

SampleImage colourMappedSample(int width, int height) {
  constexpr int entries = 256;
  const Bytes map = filePixels(entries, 3, 1);
  Bytes indices;
  Bytes pixels;
  for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
    // patternByte stays within 1 to 251, so the index is always inside the map; pixel 0 uses entry
    // 1 and pixel 1 entry 9.
    const std::size_t index = patternByte(i * 7) % entries;
    indices.push_back(static_cast<std::uint8_t>(index));
    // Entries are blue, green, red in the file.
    for (int c = 2; c >= 0; --c) pixels.push_back(map[index * 3 + c]);
  }
  TgaFile file = tgaImage(1, side(width), side(height), 8, indices);
  file.colorMapType = 1;
  file.colorMapLength = entries;
  file.colorMapEntrySize = 24;
  file.colorMap = map;
  return {describe("colour-mapped", width, height, 8), tgaBytes(file), true,
          GL_RGB, pixels};
}

TargaDecodeOptions sampleOptions(const SampleImage& sample) {
  TargaDecodeOptions options;
  options.expandColourMaps = sample.colourMapped;
  return options;
}

const char* entryPointName(EntryPoint entry) {
  return entry == EntryPoint::loadTargaImage ? "loadTargaImage"
                                             : "decodeTargaFile";
}

std::vector<EntryPoint> entryPointsFor(const SampleImage& sample) {
  // loadTargaImage takes no options, so it cannot be asked to expand a colour map.
  if (sample.colourMapped) return {EntryPoint::decodeTargaFile};
  return {EntryPoint::loadTargaImage, EntryPoint::decodeTargaFile};
}

// Brings both entry points to one form of result, so the same checks serve either.
LoadOutcome loadThrough(EntryPoint entry, const std::string& path,
                        const TargaDecodeOptions& options) {
  TargaImage image{};
  LoadOutcome outcome{};
  if (entry == EntryPoint::loadTargaImage) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    beginStdoutCapture();
    outcome.loaded = loadTargaImage(path.c_str(), image, 0) == 1;
    const std::string line = endStdoutCapture();
    // Keeps the message without the path: "File not found - x.tga" becomes "File not found". A
    // silent load leaves an empty string.
    outcome.refusal = line.substr(0, line.find(" - "));
    glDeleteTextures(1, &texture);
  } else {
    const TargaStatus status = decodeTargaFile(path.c_str(), image, 0, options);
    outcome.loaded = status == TargaStatus::ok;
    outcome.refusal = targaStatusMessage(status);
  }
  // The pixels are copied out before the release below, so the outcome outlives the record.
  if (outcome.loaded && image.pixels) {
    outcome.format = image.format;
    outcome.pixels.assign(image.pixels, image.pixels + image.imageSize);
  }
  releaseTargaPixels(image);
  return outcome;
}

// The pixels are compared inside EXPECT_TRUE so that a mismatch does not print whole images; the
// separate size check tells a short load from a wrong one.
void expectLoadedWhole(const LoadOutcome& outcome, const SampleImage& sample) {
  EXPECT_TRUE(outcome.loaded) << "refused: " << outcome.refusal;
  EXPECT_EQ(outcome.refusal, "");
  EXPECT_EQ(outcome.format, sample.format);
  EXPECT_EQ(outcome.pixels.size(), sample.pixels.size());
  EXPECT_TRUE(outcome.pixels == sample.pixels) << "the pixels differ";
}
