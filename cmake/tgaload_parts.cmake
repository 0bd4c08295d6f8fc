# What the tests, the demo, the benchmarks and the fuzzer need beyond the
# library's OpenGL and GLU. A part that is on but lacks something is turned
# off here, with one line naming what is missing and its Debian package; with
# TGALOAD_REQUIRE_ALL on, each such line is an error instead, and the
# configure fails once every part has been checked.

# tgaload_missing(<what is left out> <what is missing>): the line, or the
# error under TGALOAD_REQUIRE_ALL.
function(tgaload_missing skipped missing)
  if(TGALOAD_REQUIRE_ALL)
    message(SEND_ERROR "${skipped}: missing ${missing} "
                       "(TGALOAD_REQUIRE_ALL is on)")
  else()
    message(STATUS "${skipped} skipped: missing ${missing}")
  endif()
endfunction()

# tgaload_part(<option> <name> [<variable> <what>]...): when <option> is on
# and one of the variables is false, turns <option> off for this configure
# (the cached choice stays, so that the part comes back once its packages are
# installed) and names every <what> whose variable is false.
function(tgaload_part option name)
  if(NOT ${option})
    return()
  endif()
  set(missing "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs found what)
    if(NOT ${found})
      list(APPEND missing "${what}")
    endif()
  endwhile()
  if(missing)
    list(JOIN missing ", " missing)
    tgaload_missing("${name}" "${missing}")
    set(${option} OFF PARENT_SCOPE)
  endif()
endfunction()

if(TGALOAD_OPENGL AND NOT WIN32 AND (TGALOAD_BUILD_TESTS OR
   TGALOAD_BUILD_BENCH OR TGALOAD_BUILD_FUZZ))
  # The headless context. Asked for apart from the library's OpenGL, since a
  # lookup that names EGL, even as optional, fails without it.
  find_package(OpenGL QUIET COMPONENTS EGL)
endif()
if(TGALOAD_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    include(${CMAKE_CURRENT_LIST_DIR}/tgaload_googletest.cmake)
  else()
    find_package(GTest QUIET)
  endif()
  # The C interface's tests are C programs.
  include(CheckLanguage)
  check_language(C)
  if(CMAKE_C_COMPILER)
    enable_language(C)
  endif()
endif()
if(TGALOAD_BUILD_DEMO)
  if(WIN32)
    # freeglut's own CMake package, which MSYS2's and vcpkg's freeglut and a
    # build of its sources install (one with GL/glut.h is found below too).
    # Its static library when there is one, so that the demo needs no DLL
    # beyond Windows' own; that target brings FREEGLUT_STATIC along.
    find_package(FreeGLUT CONFIG QUIET)
    foreach(target FreeGLUT::freeglut_static FreeGLUT::freeglut)
      if(TARGET ${target} AND NOT TARGET GLUT::GLUT)
        add_library(GLUT::GLUT ALIAS ${target})
        set(GLUT_FOUND ON)
      endif()
    endforeach()
  endif()
  if(NOT GLUT_FOUND)
    find_package(GLUT QUIET)
  endif()
endif()
if(TGALOAD_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
if(TGALOAD_BUILD_TESTS OR TGALOAD_BUILD_BENCH)
  # stb_image is a test oracle and a benchmark peer. Its header is all the
  # tests compile, so a cross build takes the build machine's.
  find_path(TGALOAD_STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb
            CMAKE_FIND_ROOT_PATH_BOTH)
  find_library(TGALOAD_STB_LIBRARY stb)
  if(TGALOAD_STB_INCLUDE_DIR AND TGALOAD_STB_LIBRARY)
    set(tgaload_stb_found ON)
  endif()
endif()

# Without the OpenGL layer, the missing layer is what to name, not EGL. The
# tests' context comes from EGL, or from WGL on Windows, which is always
# there. The tests compile stb_image themselves: only the benchmarks link
# its library.
set(tgaload_egl_found "")
if(TGALOAD_OPENGL AND NOT WIN32)
  set(tgaload_egl_found OpenGL_EGL_FOUND "EGL (libegl-dev)")
endif()
if(WIN32)
  set(tgaload_test_stb_found ${TGALOAD_STB_INCLUDE_DIR})
else()
  set(tgaload_test_stb_found ${tgaload_stb_found})
endif()

tgaload_part(TGALOAD_BUILD_TESTS "Tests"
  TGALOAD_OPENGL "the OpenGL layer (TGALOAD_OPENGL)"
  ${tgaload_egl_found}
  GTest_FOUND "GoogleTest (libgtest-dev, googletest)"
  CMAKE_C_COMPILER "a C compiler (gcc)"
  tgaload_test_stb_found "stb_image (libstb-dev)")
if(WIN32)
  set(tgaload_glut "freeglut for Windows (MSYS2 mingw-w64-x86_64-freeglut, vcpkg freeglut, or a build of it in CMAKE_PREFIX_PATH)")
else()
  set(tgaload_glut "GLUT (freeglut3-dev)")
endif()
tgaload_part(TGALOAD_BUILD_DEMO "Demo"
  TGALOAD_OPENGL "the OpenGL layer (TGALOAD_OPENGL)"
  GLUT_FOUND "${tgaload_glut}")
tgaload_part(TGALOAD_BUILD_BENCH "Benchmarks"
  TGALOAD_OPENGL "the OpenGL layer (TGALOAD_OPENGL)"
  ${tgaload_egl_found}
  benchmark_FOUND "Google Benchmark (libbenchmark-dev)"
  tgaload_stb_found "stb_image (libstb-dev)")
# The fuzzer shares the tests' headless context and malformed-file table.
# Without clang it builds only its replay program (fuzz/CMakeLists.txt).
tgaload_part(TGALOAD_BUILD_FUZZ "Fuzzer"
  TGALOAD_BUILD_TESTS "the tests (TGALOAD_BUILD_TESTS)")
