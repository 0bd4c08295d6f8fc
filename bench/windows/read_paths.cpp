// What the Windows reader's choices rest on: the same file read through
// the C runtime (_wopen, _fstat64, _read) and through the Windows calls
// (CreateFileW, GetFileSizeEx, ReadFile), in the decoder's chunks; and a
// pixel buffer of the same size from malloc, VirtualAlloc and
// _aligned_malloc, every page written once, as a decode writes it. Plain
// timing (median of the rounds): Google Benchmark is not built for MinGW-w64
// here. Run under Wine or on Windows; figures in bench/README.md.
//
//   read_paths.exe [rounds]

#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The decoder's raw read chunk.
constexpr std::size_t chunkBytes = std::size_t{12} * 1024 * 85;
constexpr std::size_t pageBytes = 4096;

// The median time of `rounds` calls of `work`, in microseconds.
double medianMicroseconds(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void readWithRuntime(const wchar_t* name, unsigned char* out) {
  const int descriptor = _wopen(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  struct _stat64 status {};
  _fstat64(descriptor, &status);
  const auto size = static_cast<std::size_t>(status.st_size);
  for (std::size_t at = 0; at < size;) {
    const int got =
        _read(descriptor, out + at,
              static_cast<unsigned>(std::min(chunkBytes, size - at)));
    if (got <= 0) break;
    at += static_cast<std::size_t>(got);
  }
  _close(descriptor);
}

void readWithWindows(const wchar_t* name, unsigned char* out) {
  HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  const auto total = static_cast<std::size_t>(size.QuadPart);
  for (std::size_t at = 0; at < total;) {
    DWORD got = 0;
    if (!ReadFile(file, out + at,
                  static_cast<DWORD>(std::min(chunkBytes, total - at)), &got,
                  nullptr) ||
        got == 0)
      break;
    at += got;
  }
  CloseHandle(file);
}

// Through a volatile pointer, so that the compiler keeps the allocation.
void touchPages(unsigned char* buffer, std::size_t size) {
  volatile unsigned char* pages = buffer;
  for (std::size_t at = 0; at < size; at += pageBytes) pages[at] = 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const std::size_t sizes[] = {4096, std::size_t{4} << 20,
                               std::size_t{64} << 20};
  std::vector<unsigned char> out(sizes[2]);
  for (const std::size_t size : sizes) {
    const wchar_t* name = L"read_paths.bin";
    std::FILE* file = _wfopen(name, L"wb");
    std::vector<unsigned char> bytes(size, 0x5A);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const double runtime =
        medianMicroseconds(rounds, [&] { readWithRuntime(name, out.data()); });
    const double windows =
        medianMicroseconds(rounds, [&] { readWithWindows(name, out.data()); });
    const double heap = medianMicroseconds(rounds, [&] {
      auto* buffer = static_cast<unsigned char*>(std::malloc(size));
      touchPages(buffer, size);
      std::free(buffer);
    });
    const double virtualMemory = medianMicroseconds(rounds, [&] {
      auto* buffer = static_cast<unsigned char*>(VirtualAlloc(
          nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
      touchPages(buffer, size);
      VirtualFree(buffer, 0, MEM_RELEASE);
    });
    const double aligned = medianMicroseconds(rounds, [&] {
      auto* buffer =
          static_cast<unsigned char*>(_aligned_malloc(size, 2 << 20));
      touchPages(buffer, size);
      _aligned_free(buffer);
    });
    std::printf(
        "%9zu bytes: read _wopen/_read %9.1f us, CreateFileW/ReadFile %9.1f "
        "us; buffer malloc %9.1f us, VirtualAlloc %9.1f us, _aligned_malloc "
        "%9.1f us\n",
        size, runtime, windows, heap, virtualMemory, aligned);
    _wremove(name);
  }
}
