// The platform's part of reading, on Windows. Names are UTF-8, turned into
// UTF-16 for the wide API, so that any name opens; files are read with
// ReadFile, which measured faster than the C runtime's _read
// (bench/README.md). The descriptor is the C runtime's, made from the
// handle.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "base/platform_io.h"
#include "base/wide_path.h"

namespace tgaload_detail {
namespace {

HANDLE handleOf(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// A file on a disk: the only kind with a position and a size.
bool onDisk(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_DISK;
}

// The size of a file on a disk that reports one above 0, else -1.
std::int64_t regularFileSize(HANDLE handle) {
  LARGE_INTEGER size{};
  if (!onDisk(handle) || !GetFileSizeEx(handle, &size) || size.QuadPart <= 0)
    return -1;
  return size.QuadPart;
}

HANDLE openHandle(const char* path) {
  wchar_t* wide = widenPath(path);
  if (!wide) return INVALID_HANDLE_VALUE;
  // Shared with writers and with deleting, as POSIX files are. The handle is
  // not inheritable: the default security attributes.
  HANDLE handle =
      CreateFileW(wide, GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  std::free(wide);
  return handle;
}

// Reads with ReadFile until `count` bytes have come, the data ends or a
// call fails: at the handle's position, or at `*offset` of the file.
std::size_t readHandle(HANDLE handle, void* out, std::size_t count,
                       const std::uint64_t* offset) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t got = 0;
  while (got < count) {
    OVERLAPPED at{};
    if (offset) {
      at.Offset = static_cast<DWORD>(*offset + got);
      at.OffsetHigh = static_cast<DWORD>((*offset + got) >> 32);
    }
    // ReadFile takes a 32-bit count.
    const auto wanted =
        static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(handle, bytes + got, wanted, &n, offset ? &at : nullptr) ||
        n == 0)
      break;
    got += n;
  }
  return got;
}

}  // namespace

int openFileForReading(const char* path, std::int64_t& size) {
  // A directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE handle = openHandle(path);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int descriptor = _open_osfhandle(
      reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return -1;
  }
  size = regularFileSize(handle);
  return descriptor;
}

// A named pipe opens only once its server has made it, so nothing waits
// here.
void waitForWriter(int) {}

std::size_t readFromFile(int descriptor, void* out, std::size_t count) {
  return readHandle(handleOf(descriptor), out, count, nullptr);
}

std::size_t readFromFileAt(int descriptor, void* out, std::size_t count,
                           std::uint64_t offset) {
  // A read at an offset moves a synchronous handle's position: it is put
  // back after.
  HANDLE handle = handleOf(descriptor);
  LARGE_INTEGER none{};
  LARGE_INTEGER position{};
  if (!onDisk(handle) ||
      !SetFilePointerEx(handle, none, &position, FILE_CURRENT))
    return 0;
  const std::size_t got = readHandle(handle, out, count, &offset);
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return got;
}

bool seekForward(int descriptor, std::uint64_t count) {
  HANDLE handle = handleOf(descriptor);
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(count);
  return onDisk(handle) &&
         SetFilePointerEx(handle, distance, nullptr, FILE_CURRENT);
}

bool hasPosition(int descriptor) { return onDisk(handleOf(descriptor)); }

void closeFile(int descriptor) { _close(descriptor); }

}  // namespace tgaload_detail
