/*
 * Gives the tests a scratch directory and simple file access in it. The directory is made when a
 * path is first asked for, and its removal is registered then to run at exit. Paths travel as
 * UTF-8 strings and are turned into filesystem paths at each use.
 */
#include "fixture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// Empty until the directory exists, which is how the first use is recognised.
std::string directory;

void removeDirectory() {
  std::error_code ignored;
  // The overload with an error code does not report failure by throwing, which in an exit handler
  // would end the process abnormally.
  std::filesystem::remove_all(std::filesystem::u8path(directory), ignored);
}

// A directory of a name no one else has taken: created afresh, so two
// processes never share one.
const std::string& fixtureDirectory() {
  if (directory.empty()) {
    std::error_code error;
    const std::filesystem::path temporary =
        std::filesystem::temp_directory_path(error);
    std::random_device random;
    // `create_directory` returns false for a name that already exists, so a clash just leads to
    // another random name.
    for (int attempt = 0; attempt < 100 && directory.empty(); ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "tgaload-tests-%08x",
                    static_cast<unsigned>(random()));
      const std::filesystem::path candidate = temporary / name;
      // UTF-8, so that fixture names of any letters can be added to it.
      if (std::filesystem::create_directory(candidate, error))
        directory = candidate.u8string();
    }
    if (!directory.empty()) std::atexit(removeDirectory);
  }
  return directory;
}

}  // namespace

std::string fixturePath(const std::string& name) {
  return fixtureDirectory() + "/" + name;
}

std::string freshFolder(const std::string& name) {
  const std::string path = fixturePath(name);
  std::filesystem::remove_all(std::filesystem::u8path(path));
  std::filesystem::create_directories(std::filesystem::u8path(path));
  return path;
}

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::u8path(folder)))
    names.push_back(entry.path().filename().u8string());
  // The iterator gives entries in no specified order, so tests could not compare the list without
  // this.
  std::sort(names.begin(), names.end());
  return names;
}

std::string writeFixture(const std::string& name, const Bytes& bytes) {
  const std::string path = fixturePath(name);
  return writeBytes(path, bytes) ? path : std::string();
}

Bytes readFile(const std::string& path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file),
               std::istreambuf_iterator<char>());
}
