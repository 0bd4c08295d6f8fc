// The pixel reader's fast paths against a straightforward decode written
// here: random raw and run-length streams of every packet shape (runs and
// raw packets of 1 to 128 pixels, packets crossing row ends, packets running
// past the end of the image), pixels of 1 to 4 bytes, small images and ones
// larger than the reader's read and conversion blocks. Loaded pixels (in
// OpenGL's channel order and in the file's), and the pixels of streams cut
// short, must be exactly the bytes of the straightforward decode.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "fixture_files.h"
#include "temporary_stream.h"
#include "tgaload/tgaload.h"

namespace {

// One generated image: its header values and pixel data (file order).
struct Sample {
  std::uint8_t imageType;
  int width;
  int height;
  int bytesPerPixel;
  Bytes data;
};

bool isRunLength(std::uint8_t imageType) { return imageType >= 9; }

// The straightforward decode: a zeroed buffer, every pixel stored one at a
// time with blue and red exchanged for 3- and 4-byte pixels (unless
// `fileOrder`, for colour images). Raw data that
// ends early keeps what arrived (a partial last pixel exchanged as if its
// missing bytes were zero); run-length decoding keeps every packet the data
// holds in full and stops at the first one it does not. `consumed` is how
// many bytes of `data` the decode took, and `complete` whether the image was
// filled.
struct Reference {
  Bytes pixels;
  std::size_t consumed = 0;
  bool complete = false;
};

bool isColour(std::uint8_t imageType) {
  return imageType == 2 || imageType == 10;
}

void storePixel(Bytes& pixels, std::size_t at, const std::uint8_t* pixel,
                int size, bool exchange) {
  for (int i = 0; i < size; ++i) pixels[at + i] = pixel[i];
  if (exchange) std::swap(pixels[at], pixels[at + 2]);
}

Reference decodeStraightforwardly(const Sample& s, bool fileOrder = false) {
  Reference ref;
  const std::size_t size =
      static_cast<std::size_t>(s.width) * s.height * s.bytesPerPixel;
  const auto bpp = static_cast<std::size_t>(s.bytesPerPixel);
  const bool exchange =
      (bpp == 3 || bpp == 4) && !(fileOrder && isColour(s.imageType));
  ref.pixels.assign(size, 0);
  if (!isRunLength(s.imageType)) {
    const std::size_t got = std::min(size, s.data.size());
    std::copy(s.data.begin(), s.data.begin() + got, ref.pixels.begin());
    for (std::size_t at = 0; at + bpp <= size; at += bpp) {
      if (exchange) std::swap(ref.pixels[at], ref.pixels[at + 2]);
    }
    ref.consumed = got;
    ref.complete = got == size;
    return ref;
  }
  std::size_t in = 0;
  std::size_t out = 0;
  while (out < size) {
    if (in >= s.data.size()) return ref;
    const int header = s.data[in];
    const int count = (header & 0x7F) + 1;
    const bool run = header & 0x80;
    int stored = 0;
    while (stored < count && out + (stored + 1) * bpp <= size) ++stored;
    const std::size_t length = 1 + (run ? 1 : stored) * bpp;
    if (in + length > s.data.size()) return ref;
    for (int i = 0; i < stored; ++i) {
      const std::uint8_t* value = &s.data[in + 1 + (run ? 0 : i * bpp)];
      storePixel(ref.pixels, out, value, s.bytesPerPixel, exchange);
      out += bpp;
    }
    in += length;
  }
  ref.consumed = in;
  ref.complete = true;
  return ref;
}

class SampleMaker {
 public:
  explicit SampleMaker(std::uint32_t seed) : random_(seed) {}

  int uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }

  // A random image of one of the four accepted types; now and then one much
  // larger than the reader's blocks. Run-length data may end with a packet
  // running past the image and carry packets after it.
  Sample make() {
    Sample s{};
    const std::uint8_t types[] = {2, 3, 10, 11};
    s.imageType = types[uniform(0, 3)];
    const bool grey = s.imageType == 3 || s.imageType == 11;
    s.bytesPerPixel = grey ? uniform(1, 2) : uniform(3, 4);
    const bool large = uniform(0, 15) == 0;
    s.width = large ? uniform(300, 1200) : uniform(1, 90);
    s.height = large ? uniform(200, 900) : uniform(1, 12);
    const int pixels = s.width * s.height;
    if (!isRunLength(s.imageType)) {
      s.data = randomBytes(static_cast<std::size_t>(pixels) * s.bytesPerPixel);
      return s;
    }
    appendPacketsCovering(s, pixels);
    for (int extra = uniform(0, 2); extra > 0; --extra)
      appendPacket(s, packetLength());
    return s;
  }

  // A raw true-colour image of about `bytes` bytes.
  Sample largeRaw(int bytesPerPixel, int bytes = 10'000'000) {
    Sample s = largeTrueColour(2, bytesPerPixel, bytes);
    s.data = randomBytes(static_cast<std::size_t>(s.width) * s.height *
                         bytesPerPixel);
    return s;
  }

  // The same run-length encoded, in packets of every length.
  Sample largeRunLength(int bytesPerPixel, int bytes) {
    Sample s = largeTrueColour(10, bytesPerPixel, bytes);
    appendPacketsCovering(s, s.width * s.height);
    return s;
  }

 private:
  static Sample largeTrueColour(std::uint8_t imageType, int bytesPerPixel,
                                int bytes) {
    Sample s{};
    s.imageType = imageType;
    s.bytesPerPixel = bytesPerPixel;
    s.width = 1531;
    s.height = bytes / (s.width * bytesPerPixel);
    return s;
  }

  // Lengths 1 to 128, short ones and the longest more often than chance.
  int packetLength() {
    switch (uniform(0, 3)) {
      case 0:
        return uniform(1, 4);
      case 1:
        return uniform(0, 1) ? 128 : uniform(125, 127);
      default:
        return uniform(1, 128);
    }
  }

  // Packets of random lengths until they hold at least `pixels` pixels.
  void appendPacketsCovering(Sample& s, int pixels) {
    for (int left = pixels; left > 0;) {
      const int count = packetLength();
      appendPacket(s, count);
      left -= count;
    }
  }

  void appendPacket(Sample& s, int count) {
    const bool run = uniform(0, 1);
    s.data.push_back(static_cast<std::uint8_t>((run ? 0x80 : 0) | (count - 1)));
    const Bytes values = randomBytes(static_cast<std::size_t>(run ? 1 : count) *
                                     s.bytesPerPixel);
    s.data.insert(s.data.end(), values.begin(), values.end());
  }

  Bytes randomBytes(std::size_t count) {
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes)
      byte = static_cast<std::uint8_t>(random_() & 0xFF);
    return bytes;
  }

  std::mt19937 random_;
};

TgaFile sampleFile(const Sample& s) {
  return tgaImage(s.imageType, static_cast<std::uint16_t>(s.width),
                  static_cast<std::uint16_t>(s.height),
                  static_cast<std::uint8_t>(s.bytesPerPixel * 8), s.data);
}

std::string describe(int iteration, const Sample& s) {
  return "sample " + std::to_string(iteration) + ": type " +
         std::to_string(s.imageType) + ", " + std::to_string(s.width) + " x " +
         std::to_string(s.height) + ", " + std::to_string(s.bytesPerPixel) +
         " bytes a pixel, " + std::to_string(s.data.size()) + " data bytes";
}

// Every way in: loadTargaImage, and the decode from the file and from
// memory, in OpenGL's channel order and in the file's.
TEST(Differential, LoadedPixelsAreThoseOfAStraightforwardDecode) {
  SampleMaker maker(20240607);
  for (int iteration = 0; iteration < 400; ++iteration) {
    const Sample s = maker.make();
    SCOPED_TRACE(describe(iteration, s));
    const Bytes file = tgaBytes(sampleFile(s));
    const std::string path = writeFixture("differential.tga", file);
    const Reference ref = decodeStraightforwardly(s);
    ASSERT_TRUE(ref.complete);
    TargaImage image{};
    ASSERT_EQ(loadTargaImage(path.c_str(), image, LOAD_GREY_AS_LUMINANCE), 1);
    ASSERT_EQ(image.imageSize, static_cast<std::int32_t>(ref.pixels.size()));
    ASSERT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), ref.pixels);
    releaseTargaPixels(image);
    for (const bool fileOrder : {false, true}) {
      const Reference wanted = decodeStraightforwardly(s, fileOrder);
      TargaDecodeOptions options;
      options.fileChannelOrder = fileOrder;
      for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(std::string(fromMemory ? "from memory" : "from the file") +
                     (fileOrder ? ", file order" : ""));
        const TargaStatus status =
            fromMemory ? decodeTargaMemory(file.data(), file.size(), image,
                                           LOAD_GREY_AS_LUMINANCE, options)
                       : decodeTargaFile(path.c_str(), image,
                                         LOAD_GREY_AS_LUMINANCE, options);
        ASSERT_EQ(status, TargaStatus::ok);
        ASSERT_EQ(Bytes(image.pixels, image.pixels + image.imageSize),
                  wanted.pixels);
        releaseTargaPixels(image);
      }
    }
  }
}

// Straight through the reader on a stream: cut anywhere, the buffer holds
// what the straightforward decode reached and nothing else; whole, the
// stream is left right after the last packet the image needed.
void expectReaderMatchesTheStraightforwardDecode(const Sample& s) {
  const Reference ref = decodeStraightforwardly(s);
  std::FILE* file = streamOf(s.data);
  ASSERT_NE(file, nullptr);
  TargaImage image{};
  image.imageType = s.imageType;
  image.bytesPerPixel = s.bytesPerPixel;
  image.imageSize = static_cast<std::int32_t>(ref.pixels.size());
  EXPECT_EQ(readTargaPixels(image, file), ref.complete);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), ref.pixels);
  if (ref.complete) {
    EXPECT_EQ(std::ftell(file), static_cast<long>(ref.consumed));
  }
  releaseTargaPixels(image);
  std::fclose(file);
}

TEST(Differential, CutStreamsKeepWhatAStraightforwardDecodeReaches) {
  SampleMaker maker(77);
  for (int iteration = 0; iteration < 300; ++iteration) {
    Sample s = maker.make();
    const bool cut = maker.uniform(0, 3) != 0;
    if (cut) s.data.resize(maker.uniform(0, static_cast<int>(s.data.size())));
    SCOPED_TRACE(describe(iteration, s) + (cut ? ", cut" : ", whole"));
    expectReaderMatchesTheStraightforwardDecode(s);
  }
}

// Raw true-colour images of several megabytes, crossing many read chunks,
// whole and cut: at the start, inside a pixel, on a megabyte boundary and at
// random.
TEST(Differential, LargeRawImagesMatchAStraightforwardDecodeWholeOrCut) {
  SampleMaker maker(4096);
  for (const int bytesPerPixel : {3, 4}) {
    const Sample whole = maker.largeRaw(bytesPerPixel);
    const int size = static_cast<int>(whole.data.size());
    for (const int kept :
         {size, 0, 1, size - 1, 1 << 20, 9 << 20, (9 << 20) + 1,
          maker.uniform(0, size), maker.uniform(0, size)}) {
      Sample s = whole;
      s.data.resize(static_cast<std::size_t>(kept));
      SCOPED_TRACE(describe(0, s));
      expectReaderMatchesTheStraightforwardDecode(s);
    }
  }
}

// Images of more than 32 MiB, whose buffers the decoder places on a
// huge-page boundary: from the file and from memory, whole and one byte
// short, the decode holds exactly the straightforward one, or is refused.
TEST(Differential, ImagesOver32MiBDecodeAsAStraightforwardDecode) {
  SampleMaker maker(33);
  constexpr int bytes = 34 << 20;
  for (const Sample& whole :
       {maker.largeRaw(3, bytes), maker.largeRunLength(4, bytes)}) {
    for (const bool cut : {false, true}) {
      Sample s = whole;
      if (cut) s.data.pop_back();
      SCOPED_TRACE(describe(0, s));
      const Reference ref = decodeStraightforwardly(s);
      ASSERT_EQ(ref.complete, !cut);
      const Bytes file = tgaBytes(sampleFile(s));
      const std::string path = writeFixture("differential-large.tga", file);
      for (const bool fromMemory : {false, true}) {
        TargaImage image{};
        const TargaStatus status =
            fromMemory ? decodeTargaMemory(file.data(), file.size(), image, 0)
                       : decodeTargaFile(path.c_str(), image, 0);
        if (cut) {
          EXPECT_EQ(status, TargaStatus::pixelDataEndsEarly);
          EXPECT_EQ(image.pixels, nullptr);
          continue;
        }
        ASSERT_EQ(status, TargaStatus::ok);
        ASSERT_EQ(image.imageSize,
                  static_cast<std::int32_t>(ref.pixels.size()));
        EXPECT_TRUE(
            std::equal(ref.pixels.begin(), ref.pixels.end(), image.pixels));
        releaseTargaPixels(image);
      }
    }
  }
}

}  // namespace
