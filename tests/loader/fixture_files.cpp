#include "fixture_files.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace {

std::string directory;

void removeDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

const std::string& fixtureDirectory() {
  if (directory.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tgaload-tests-XXXXXX")
            .string();
    if (mkdtemp(pattern.data())) {
      directory = pattern;
      std::atexit(removeDirectory);
    }
  }
  return directory;
}

}  // namespace

TgaFile tgaImage(std::uint8_t imageType, std::uint16_t width,
                 std::uint16_t height, std::uint8_t pixelDepth,
                 Bytes pixelData) {
  TgaFile file;
  file.imageType = imageType;
  file.width = width;
  file.height = height;
  file.pixelDepth = pixelDepth;
  file.pixelData = std::move(pixelData);
  return file;
}

std::string fixturePath(const std::string& name) {
  return fixtureDirectory() + "/" + name;
}

std::string writeFixture(const std::string& name, const Bytes& bytes) {
  const std::string path = fixturePath(name);
  return writeBytes(path, bytes) ? path : std::string();
}
