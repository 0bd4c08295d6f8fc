/*
 * Converts a narrow path to a wide string, read as UTF-8 or else in the ANSI code page; the caller
 * frees the result with std::free.
 */
#include <windows.h>

#include <cstdlib>

#include "base/wide_path.h"

namespace tgaload_detail {

wchar_t* widenPath(const char* name) {
  UINT page = CP_UTF8;
  // Without this flag malformed UTF-8 would still convert, and the fallback below would not run.
  DWORD flags = MB_ERR_INVALID_CHARS;
  int length = MultiByteToWideChar(page, flags, name, -1, nullptr, 0);
  if (length <= 0) {
    page = CP_ACP;
    flags = 0;
    length = MultiByteToWideChar(page, flags, name, -1, nullptr, 0);
  }
  if (length <= 0) return nullptr;
  // The length counts the terminating zero, because -1 was passed as the input size.
  auto* wide = static_cast<wchar_t*>(
      std::malloc(static_cast<std::size_t>(length) * sizeof(wchar_t)));
  if (wide) MultiByteToWideChar(page, flags, name, -1, wide, length);
  return wide;
}

}  // namespace tgaload_detail
