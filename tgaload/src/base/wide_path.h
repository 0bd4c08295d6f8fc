// Windows only: the library's UTF-8 names as the UTF-16 names of Windows'
// wide API, so that a name of any letters opens.

#ifndef TGALOAD_SRC_BASE_WIDE_PATH_H
#define TGALOAD_SRC_BASE_WIDE_PATH_H

namespace tgaload_detail {

// A fresh UTF-16 copy of `name`, released with free(): from UTF-8, or, when
// `name` is not UTF-8, from the system's code page (as the C runtime's fopen
// takes every name). Null when it cannot be converted or memory is refused.
wchar_t* widenPath(const char* name);

}  // namespace tgaload_detail

#endif
