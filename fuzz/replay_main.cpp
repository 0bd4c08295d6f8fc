// tgaload_fuzz_replay: runs the fuzzer's checks over saved inputs, with no
// fuzzing and no libFuzzer, for regression runs and for a debugger.
//
//   tgaload_fuzz_replay FILE_OR_DIRECTORY...
//
// Every file named, and every file in every directory named (not descending
// further), is one input, in name order within a directory. Prints each
// input's name on standard error before running it, so the last name shown
// is the input that failed; ends with status 1 when a path cannot be read.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);

namespace {

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  std::uint8_t chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// The inputs a command-line argument stands for.
std::vector<std::string> inputsOf(const std::string& argument) {
  std::error_code error;
  if (!std::filesystem::is_directory(argument, error)) return {argument};
  std::vector<std::string> inputs;
  for (const auto& entry :
       std::filesystem::directory_iterator(argument, error)) {
    if (entry.is_regular_file(error)) inputs.push_back(entry.path().string());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tgaload_fuzz_replay FILE_OR_DIRECTORY...\n");
    return 2;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  int replayed = 0;
  int unreadable = 0;
  std::vector<std::uint8_t> bytes;
  for (int i = 1; i < argc; ++i) {
    for (const std::string& input : inputsOf(argv[i])) {
      if (!readFile(input, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", input.c_str());
        ++unreadable;
        continue;
      }
      std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(),
                   bytes.size());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  std::fprintf(stderr, "%d inputs replayed, %d unreadable\n", replayed,
               unreadable);
  return unreadable ? 1 : 0;
}
