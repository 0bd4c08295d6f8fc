/*
 * Builds the images the upload tests send to OpenGL, as TGA files to load or as records held in
 * memory, and checks how the bound texture stored them. Byte values follow formulas of the index,
 * so a test can compare a texture read back with the bytes kept here.
 */
#include "upload_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "fixture_files.h"
#include "texture_queries.h"

Fixture fixture(Kind kind) {
  struct Shape {
    const char* name;
    std::uint8_t type;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t depth;
  };
  constexpr Shape shapes[] = {
      {"rgb.tga", 2, 4, 2, 24},   {"rgba.tga", 2, 4, 2, 32},
      {"grey.tga", 3, 4, 2, 8},   {"odd.tga", 2, 3, 3, 24},
      {"empty.tga", 2, 0, 5, 24}, {"grey-alpha.tga", 3, 4, 2, 16}};
  // The table follows the order of Kind, whose value is the index; a new kind needs its row at the
  // same place.
  const Shape& shape = shapes[static_cast<int>(kind)];
  const int size = shape.depth / 8;
  Bytes pixels(static_cast<std::size_t>(shape.width) * shape.height * size);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(17 + 29 * i);
  const std::string path = writeFixture(
      shape.name, tgaBytes(tgaImage(shape.type, shape.width, shape.height,
                                    shape.depth, pixels)));
  // The file is already written, blue first; only the expected copy is exchanged, so 17 46 75
  // becomes 75 46 17. Pixels of one or two bytes stay as they are.
  if (size >= 3) {
    for (std::size_t i = 0; i + 2 < pixels.size(); i += size)
      std::swap(pixels[i], pixels[i + 2]);
  }
  return {path, pixels};
}

Record record(std::uint32_t format, int bytesPerPixel, int width, int height) {
  Record r;
  r.pixels.resize(static_cast<std::size_t>(width) * height * bytesPerPixel);
  for (std::size_t i = 0; i < r.pixels.size(); ++i)
    r.pixels[i] = static_cast<std::uint8_t>(23 + 37 * i + i * i / 7);
  r.image.width = static_cast<std::int16_t>(width);
  r.image.height = static_cast<std::int16_t>(height);
  r.image.bytesPerPixel = bytesPerPixel;
  r.image.imageSize = static_cast<std::int32_t>(r.pixels.size());
  r.image.format = format;
  // The pointer leads into the record's own buffer. Moving a Record carries the buffer along, but
  // a copy's image would still point at the original's pixels.
  r.image.pixels = r.pixels.data();
  return r;
}

GLuint bindFreshTexture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  return texture;
}

void expectLevelZeroFormat(GLint expected) {
  const GLint internalFormat = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
  if (expected == compressed) {
    EXPECT_TRUE(levelParameter(0, GL_TEXTURE_COMPRESSED))
        << "internal format 0x" << std::hex << internalFormat;
  } else {
    EXPECT_FALSE(levelParameter(0, GL_TEXTURE_COMPRESSED));
    EXPECT_EQ(internalFormat, expected) << std::hex << "0x" << internalFormat;
  }
}
