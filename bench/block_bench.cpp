// The block encoders against stb_dxt, and a file to a compressed texture
// against the driver's encoder (--texture FILE). For each TGA file named on
// the command line (24- or 32-bit colour; bench/make_block_inputs.py writes
// photographs), BC1 in stb_dxt's normal and high-quality modes and
// encodeTargaBlocks, and BC4 on each colour file's green channel, each timed as
// the best of several passes over the whole image (gathering the blocks
// included) and measured through the one decoder of tests/support. Run it on
// one processor
// (`taskset -c 3`): it starts no threads, and neither do the encoders.

#include <GL/gl.h>
#include <GL/glext.h>
#include <block_decoder.h>
#include <gl_context.h>
#include <tgaload/tgaload.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

namespace {

constexpr int passes = 7;

// The best time of `passes` runs of `work`, in seconds.
double bestSeconds(const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < passes; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> spent =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count());
  }
  return best;
}

// stb_dxt over a whole image of 4-byte texels (sides multiples of 4), one
// block at a time as its documentation asks: gathered, then compressed.
void stbColour(const std::uint8_t* rgba, int width, int height, int mode,
               std::uint8_t* out) {
  std::uint8_t block[64];
  for (int row = 0; row < height; row += 4) {
    for (int column = 0; column < width; column += 4) {
      for (int y = 0; y < 4; ++y)
        std::memcpy(block + 16 * y,
                    rgba + ((std::size_t(row) + y) * width + column) * 4, 16);
      stb_compress_dxt_block(out, block, 0, mode);
      out += 8;
    }
  }
}

void stbChannel(const std::uint8_t* grey, int width, int height,
                std::uint8_t* out) {
  std::uint8_t block[16];
  for (int row = 0; row < height; row += 4) {
    for (int column = 0; column < width; column += 4) {
      for (int y = 0; y < 4; ++y)
        std::memcpy(block + 4 * y,
                    grey + (std::size_t(row) + y) * width + column, 4);
      stb_compress_bc4_block(out, block);
      out += 8;
    }
  }
}

struct Total {
  double decibels = 0;
  double seconds = 0;
  double texels = 0;
};

void add(Total& total, double decibels, double seconds, double texels) {
  total.decibels += decibels;
  total.seconds += seconds;
  total.texels += texels;
}

void printRow(const char* name, const Total& total, int files) {
  std::printf("| %s | %.3f | %.1f |\n", name, total.decibels / files,
              total.texels / total.seconds / 1e6);
}

// File to texture: loadTargaTexture with LOAD_FREE_PIXELS | LOAD_NO_MIPMAPS,
// uncompressed, with LOAD_COMPRESSED_FORMATS (the driver's encoder) and
// with LOAD_BLOCK_COMPRESSED, each the best of the passes (glFinish
// included), in a headless compatibility context; the compressed textures
// read back with glGetCompressedTexImage and measured through the decoder
// against the file's pixels.

TargaBlockFormat blockFormatOf(GLint internalFormat) {
  switch (internalFormat) {
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
      return TargaBlockFormat::bc3;
    case GL_COMPRESSED_RED_RGTC1:
      return TargaBlockFormat::bc4;
    case GL_COMPRESSED_RG_RGTC2:
      return TargaBlockFormat::bc5;
    default:
      return TargaBlockFormat::bc1;
  }
}

struct TextureRow {
  const char* name;
  LoadFlags flags;  // with LOAD_FREE_PIXELS, and LOAD_NO_MIPMAPS unless chain
  bool chain;
};

int textureBench(const char* path) {
  if (!makeHeadlessGlContextCurrent()) return 1;
  TargaImage source{};
  TargaDecodeOptions options{};
  options.fourChannels = true;
  if (decodeTargaFile(path, source, LOAD_GREY_AS_LUMINANCE, options) !=
      TargaStatus::ok)
    return 1;
  const std::size_t texels = std::size_t(source.width) * source.height;
  const auto getCompressedTexImage =
      reinterpret_cast<PFNGLGETCOMPRESSEDTEXIMAGEPROC>(
          contextProcAddress("glGetCompressedTexImage"));
  // Level 0 alone, then whole chains: the library's (LOAD_FILTERED_MIPMAPS)
  // uncompressed, compressed level by level by the driver, and as blocks;
  // and glGenerateMipmap's on a texture the driver compresses.
  const TextureRow rows[] = {
      {"uncompressed", 0, false},
      {"LOAD_COMPRESSED_FORMATS (the driver's encoder)",
       LOAD_COMPRESSED_FORMATS, false},
      {"LOAD_BLOCK_COMPRESSED", LOAD_BLOCK_COMPRESSED, false},
      {"chain: LOAD_FILTERED_MIPMAPS, uncompressed", LOAD_FILTERED_MIPMAPS,
       true},
      {"chain: LOAD_FILTERED_MIPMAPS + LOAD_COMPRESSED_FORMATS",
       LOAD_FILTERED_MIPMAPS | LOAD_COMPRESSED_FORMATS, true},
      {"chain: LOAD_EXACT_MIPMAPS + LOAD_COMPRESSED_FORMATS",
       LOAD_EXACT_MIPMAPS | LOAD_COMPRESSED_FORMATS, true},
      {"chain: LOAD_BLOCK_COMPRESSED", LOAD_BLOCK_COMPRESSED, true},
  };
  std::printf(
      "%s, %d x %d, LOAD_FREE_PIXELS (and LOAD_NO_MIPMAPS but for "
      "chains); PSNR of level 0, bytes of every level read back\n\n",
      path, source.width, source.height);
  std::printf(
      "| Upload | ms | internal format | levels | bytes | PSNR |\n"
      "|---|---|---|---|---|---|\n");
  for (const TextureRow& row : rows) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const double seconds = bestSeconds([&] {
      TargaImage image{};
      loadTargaTexture(
          path, image,
          LOAD_FREE_PIXELS | (row.chain ? 0 : LOAD_NO_MIPMAPS) | row.flags);
      glFinish();
    });
    GLint internalFormat = 0, compressed = 0, size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT,
                             &internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED,
                             &compressed);
    double decibels = 999;
    if (compressed) {
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0,
                               GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
      std::vector<std::uint8_t> blocks(static_cast<std::size_t>(size));
      getCompressedTexImage(GL_TEXTURE_2D, 0, blocks.data());
      const std::vector<std::uint8_t> decoded =
          decodeBlocks(blocks.data(), source.width, source.height,
                       blockFormatOf(internalFormat));
      decibels = peakSignalToNoise(decoded.data(), source.pixels, texels, 7);
    }
    // The levels the texture holds, and what they take read back.
    GLint levels = 0;
    long bytes = 0;
    for (GLint width = 1; width > 0; ++levels) {
      glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &width);
      GLint levelBytes = 0;
      if (width > 0 && compressed)
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels,
                                 GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &levelBytes);
      bytes += levelBytes;
    }
    std::printf("| %s | %.1f | 0x%X | %d | %ld | %.3f |\n", row.name,
                seconds * 1e3, internalFormat, levels - 1, bytes, decibels);
    glDeleteTextures(1, &name);
  }
  releaseTargaPixels(source);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--texture") == 0)
    return textureBench(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.tga... | --texture FILE.tga\n",
                 argv[0]);
    return 2;
  }
  Total stbNormal, stbHigh, ours, oursThorough, stbGrey, oursGrey;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    TargaImage image{};
    TargaDecodeOptions options{};
    options.fourChannels = true;
    if (decodeTargaFile(argv[i], image, LOAD_GREY_AS_LUMINANCE, options) !=
            TargaStatus::ok ||
        image.width % 4 != 0 || image.height % 4 != 0) {
      std::fprintf(stderr, "%s: not a colour image of whole blocks\n", argv[i]);
      return 1;
    }
    const int width = image.width;
    const int height = image.height;
    const std::size_t texels = std::size_t(width) * height;
    std::vector<std::uint8_t> blocks(
        targaBlockBytes(width, height, TargaBlockFormat::bc1));
    std::vector<std::uint8_t> decoded;

    // BC1.
    for (int mode : {STB_DXT_NORMAL, STB_DXT_HIGHQUAL}) {
      const double seconds = bestSeconds(
          [&] { stbColour(image.pixels, width, height, mode, blocks.data()); });
      decoded =
          decodeBlocks(blocks.data(), width, height, TargaBlockFormat::bc1);
      add(mode == STB_DXT_NORMAL ? stbNormal : stbHigh,
          peakSignalToNoise(decoded.data(), image.pixels, texels, 7), seconds,
          double(texels));
    }
    for (TargaBlockEffort effort :
         {TargaBlockEffort::fast, TargaBlockEffort::thorough}) {
      const double seconds = bestSeconds([&] {
        encodeTargaBlocks(image, TargaBlockFormat::bc1, blocks.data(),
                          blocks.size(), effort);
      });
      decoded =
          decodeBlocks(blocks.data(), width, height, TargaBlockFormat::bc1);
      add(effort == TargaBlockEffort::fast ? ours : oursThorough,
          peakSignalToNoise(decoded.data(), image.pixels, texels, 7), seconds,
          double(texels));
    }

    // BC4 on the green channel.
    TargaImage grey = image;
    std::vector<std::uint8_t> greyPixels(texels + 16);
    std::vector<std::uint8_t> greyRgba(texels * 4, 0);
    for (std::size_t t = 0; t < texels; ++t) {
      greyPixels[t] = image.pixels[4 * t + 1];
      greyRgba[4 * t] = greyPixels[t];
      greyRgba[4 * t + 3] = 255;
    }
    grey.pixels = greyPixels.data();
    grey.format = TARGA_FORMAT_LUMINANCE;
    grey.bytesPerPixel = 1;
    grey.imageSize = static_cast<std::int32_t>(texels);
    const double stbSeconds = bestSeconds(
        [&] { stbChannel(greyPixels.data(), width, height, blocks.data()); });
    decoded = decodeBlocks(blocks.data(), width, height, TargaBlockFormat::bc4);
    add(stbGrey, peakSignalToNoise(decoded.data(), greyRgba.data(), texels, 1),
        stbSeconds, double(texels));
    const double greySeconds = bestSeconds([&] {
      encodeTargaBlocks(grey, TargaBlockFormat::bc4, blocks.data(),
                        blocks.size());
    });
    decoded = decodeBlocks(blocks.data(), width, height, TargaBlockFormat::bc4);
    add(oursGrey, peakSignalToNoise(decoded.data(), greyRgba.data(), texels, 1),
        greySeconds, double(texels));
    releaseTargaPixels(image);
    ++files;
  }
  std::printf("%d files; mean PSNR (dB) and megatexels a second\n\n", files);
  std::printf("| Encoder | PSNR | MT/s |\n|---|---|---|\n");
  printRow("BC1 stb_dxt normal", stbNormal, files);
  printRow("BC1 stb_dxt high quality", stbHigh, files);
  printRow("BC1 encodeTargaBlocks", ours, files);
  printRow("BC1 encodeTargaBlocks, thorough", oursThorough, files);
  printRow("BC4 stb_dxt", stbGrey, files);
  printRow("BC4 encodeTargaBlocks", oursGrey, files);
  return 0;
}
