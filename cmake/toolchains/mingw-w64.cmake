# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64)
# and, for the tests, Wine (wine64): programs built here run on Linux through
# run-under-wine.sh, in a Wine prefix inside the build tree.
#
#   cmake --preset windows        (or -DCMAKE_TOOLCHAIN_FILE=<this file>)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
# The POSIX thread model: std::thread, std::mutex and std::call_once, which
# the tests use, exist only there in g++ 12.
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

# Libraries, headers and packages come from MinGW-w64's own tree, and from
# the prefixes a project names in CMAKE_PREFIX_PATH (an install of tgaload
# for Windows, say): never from the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes into every
# program and into tgaload.dll, which then need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Tests and test discovery run the programs under Wine, with a prefix of this
# build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh
    ${CMAKE_BINARY_DIR}/wine-prefix)
