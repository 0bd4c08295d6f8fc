#include "fixture_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

std::string fixturePath(const std::string& name) {
  return fixtureDirectory() + "/" + name;
}

std::string writeFixture(const std::string& name, const Bytes& bytes) {
  const std::string path = fixturePath(name);
  return writeBytes(path, bytes) ? path : std::string();
}

Bytes readFile(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}
