# Install rules: the header, the library, a CMake package (tgaloadConfig.cmake,
# its version file and the exported target tgaload::tgaload) and a pkg-config
# file; and the same CMake package in the build tree, for another build to
# use without an install (tgaload_DIR=<this build directory>). Included from
# the top-level CMakeLists.txt when TGALOAD_INSTALL is on.

include(CMakePackageConfigHelpers)

set(TGALOAD_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tgaload)

install(TARGETS tgaload EXPORT tgaloadTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Without the OpenGL layer, its headers stay out too.
set(tgaload_opengl_headers tgaload.h opengl_c.h)
set(tgaload_header_excludes "")
if(NOT TGALOAD_OPENGL)
  foreach(header IN LISTS tgaload_opengl_headers)
    list(APPEND tgaload_header_excludes PATTERN ${header} EXCLUDE)
  endforeach()
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tgaload/include/tgaload
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${tgaload_header_excludes})
install(FILES ${PROJECT_BINARY_DIR}/include/tgaload/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tgaload)

install(EXPORT tgaloadTargets
  NAMESPACE tgaload::
  FILE tgaloadTargets.cmake
  DESTINATION ${TGALOAD_CMAKE_DIR})
# The build tree's copy names the library where it is built and the header in
# the source tree; tgaloadConfig.cmake and its version file below serve both,
# as they only include the targets file beside them.
export(EXPORT tgaloadTargets
  NAMESPACE tgaload::
  FILE ${PROJECT_BINARY_DIR}/tgaloadTargets.cmake)

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/tgaloadConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tgaloadConfig.cmake
  INSTALL_DESTINATION ${TGALOAD_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/tgaloadConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/tgaloadConfig.cmake
  ${PROJECT_BINARY_DIR}/tgaloadConfigVersion.cmake
  DESTINATION ${TGALOAD_CMAKE_DIR})

# The pkg-config file finds its prefix from its own place, so the install
# can be moved or made with `cmake --install --prefix DIR`.
set(TGALOAD_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TGALOAD_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH TGALOAD_PC_UP "/prefix/${TGALOAD_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" TGALOAD_PC_UP "${TGALOAD_PC_UP}")
  set(TGALOAD_PC_PREFIX "\${pcfiledir}/${TGALOAD_PC_UP}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(TGALOAD_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(TGALOAD_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# A shared library brings GLU along itself; a static one needs it at link.
# Without the OpenGL layer there is nothing to require. Windows has no
# pkg-config modules for OpenGL: its import libraries are named instead.
set(TGALOAD_PC_REQUIRES "")
set(TGALOAD_PC_REQUIRES_PRIVATE "")
set(TGALOAD_PC_LIBS "")
if(TGALOAD_OPENGL AND WIN32)
  set(TGALOAD_PC_LIBS " -lopengl32 -lglu32")
elseif(TGALOAD_OPENGL AND BUILD_SHARED_LIBS)
  set(TGALOAD_PC_REQUIRES "gl")
  set(TGALOAD_PC_REQUIRES_PRIVATE "glu")
elseif(TGALOAD_OPENGL)
  set(TGALOAD_PC_REQUIRES "gl glu")
endif()
# A static library names the C++ runtime too, for C programs.
foreach(library IN LISTS TGALOAD_CXX_RUNTIME)
  string(APPEND TGALOAD_PC_LIBS " -l${library}")
endforeach()
# Users of a static library on Windows say so, or the header marks the API
# dllimport (tgaload/api.h).
set(TGALOAD_PC_CFLAGS "")
if(WIN32 AND NOT BUILD_SHARED_LIBS)
  set(TGALOAD_PC_CFLAGS " -DTGALOAD_STATIC")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tgaload.pc.in
  ${PROJECT_BINARY_DIR}/tgaload.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tgaload.pc DESTINATION ${TGALOAD_PC_DIR})
