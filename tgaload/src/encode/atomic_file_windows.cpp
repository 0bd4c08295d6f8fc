// The atomic file on Windows: a name of its own from GetTempFileNameW in the
// destination's folder (which creates the file), WriteFile, FlushFileBuffers,
// then MoveFileExW over the destination with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH. Names are UTF-8, turned into UTF-16 for the wide
// API. The new file takes the folder's permissions, not the old file's.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "base/wide_path.h"
#include "encode/atomic_file.h"

namespace tgaload_detail {
namespace {

// The folder part of `path` ("." for a bare name), in place: `path` ends
// after its last separator.
void keepFolder(wchar_t* path) {
  wchar_t* end = path;
  for (wchar_t* at = path; *at; ++at) {
    if (*at == L'\\' || *at == L'/' || *at == L':') end = at + 1;
  }
  if (end == path) {
    path[0] = L'.';
    path[1] = L'\0';
  } else {
    *end = L'\0';
  }
}

HANDLE handleOf(const AtomicFile& file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor));
}

// Creates the temporary file beside `destination` and opens it for
// writing; its UTF-16 name goes into `file.temporaryPath` (as bytes).
bool createTemporary(AtomicFile& file, const wchar_t* destination) {
  // "." needs two characters where the name may have none.
  const std::size_t length = std::wcslen(destination);
  auto* folder =
      static_cast<wchar_t*>(std::malloc((length + 2) * sizeof(wchar_t)));
  auto* temporary =
      static_cast<wchar_t*>(std::malloc(MAX_PATH * sizeof(wchar_t)));
  file.temporaryPath = reinterpret_cast<char*>(temporary);
  if (!folder || !temporary) {
    std::free(folder);
    return false;
  }
  std::wmemcpy(folder, destination, length + 1);
  keepFolder(folder);
  const bool named = GetTempFileNameW(folder, L"tga", 0, temporary) != 0;
  std::free(folder);
  if (!named) return false;
  file.created = true;
  HANDLE handle =
      CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  file.descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                    _O_WRONLY | _O_BINARY);
  if (file.descriptor < 0) {
    CloseHandle(handle);
    return false;
  }
  return true;
}

const wchar_t* temporaryName(const AtomicFile& file) {
  return reinterpret_cast<const wchar_t*>(file.temporaryPath);
}

// Renames `from` over `to`. A destination that another writer has just
// renamed into place stays open for a moment, and a replace meanwhile is
// refused as access denied (Windows' virus scanners and indexers hold files
// so too): such a refusal is tried again, for up to about a second, where
// POSIX's rename would have gone through.
bool moveOver(const wchar_t* from, const wchar_t* to) {
  constexpr int attempts = 200;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (MoveFileExW(from, to,
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
      return false;
    Sleep(5);
  }
  return false;
}

}  // namespace

bool beginAtomicFile(AtomicFile& file, const char* destination) {
  file = {destination, nullptr, -1, false, -1};
  if (!destination || destination[0] == '\0') return false;
  wchar_t* wide = widenPath(destination);
  if (!wide) return false;
  // A missing destination is made; a folder or a device is refused.
  const DWORD attributes = GetFileAttributesW(wide);
  const bool writable =
      attributes == INVALID_FILE_ATTRIBUTES
          ? GetLastError() == ERROR_FILE_NOT_FOUND
          : !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
  const bool created = writable && createTemporary(file, wide);
  std::free(wide);
  if (!created) discardAtomicFile(file);
  return created;
}

bool writeAtomicFile(AtomicFile& file, const void* bytes, std::size_t count) {
  HANDLE handle = handleOf(file);
  const auto* at = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    // WriteFile takes a 32-bit count.
    const DWORD wanted = count < (1u << 30) ? static_cast<DWORD>(count)
                                            : static_cast<DWORD>(1u << 30);
    DWORD done = 0;
    if (!WriteFile(handle, at, wanted, &done, nullptr) || done == 0)
      return false;
    at += done;
    count -= done;
  }
  return true;
}

bool commitAtomicFile(AtomicFile& file) {
  const bool flushed = FlushFileBuffers(handleOf(file)) != 0;
  const bool closed = _close(file.descriptor) == 0;
  file.descriptor = -1;
  wchar_t* destination =
      flushed && closed ? widenPath(file.destination) : nullptr;
  const bool moved = destination && moveOver(temporaryName(file), destination);
  std::free(destination);
  if (!moved) {
    discardAtomicFile(file);
    return false;
  }
  file.created = false;
  std::free(file.temporaryPath);
  file.temporaryPath = nullptr;
  return true;
}

void discardAtomicFile(AtomicFile& file) {
  if (file.descriptor >= 0) _close(file.descriptor);
  file.descriptor = -1;
  if (file.created) DeleteFileW(temporaryName(file));
  file.created = false;
  std::free(file.temporaryPath);
  file.temporaryPath = nullptr;
}

}  // namespace tgaload_detail
