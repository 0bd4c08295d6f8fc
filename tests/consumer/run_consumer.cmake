# Builds the consumer project in app/ against the loader and runs it; the
# test passes when it prints the texture it loaded. MODE says how the
# consumer finds the loader:
#   cmake       find_package(tgaload CONFIG REQUIRED) in the install PREFIX
#   build-tree  the same find_package with tgaload_DIR set to PACKAGE_DIR, a
#               build directory of the loader that was never installed
#   pkg-config  a plain compile with `pkg-config --cflags --libs tgaload`,
#               PKG_CONFIG_PATH pointing into PREFIX
#   subproject  FetchContent of the source tree SOURCE_DIR
#
#
# A consumer of the library with no OpenGL layer (NO_OPENGL=ON) is configured
# with CMake's OpenGL lookup disabled, and pkg-config sees only the loader's
# own .pc file: a package that still asks for OpenGL fails it. EXPECTED is
# what the consumer must print. With LANGUAGE=C the consumer is a C99
# program, consumer.c, built with the C compiler CC and C_FLAGS.
#
#   cmake -DMODE=... -DAPP_DIR=... -DWORK_DIR=... [-DPREFIX=...]
#         [-DPACKAGE_DIR=...] [-DSOURCE_DIR=...] -DGENERATOR=... -DCXX=... -DCXX_FLAGS=...
#         -DLINKER_FLAGS=... [-DBUILD_TYPE=...] [-DPKG_CONFIG=...]
#         [-DNO_OPENGL=ON] [-DEXPECTED=...]
#         [-DLANGUAGE=C -DCC=... -DC_FLAGS=...] -P run_consumer.cmake

if(DEFINED EXPECTED)
  set(expected "${EXPECTED}")
else()
  set(expected "tgaload consumer: ff0000 00ff00 0000ff ffffff level1 1")
endif()
set(pkg_modules tgaload egl)
if(NO_OPENGL)
  set(pkg_modules tgaload)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(configure ${CMAKE_COMMAND} -S ${APP_DIR} -B ${WORK_DIR} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
if(NO_OPENGL)
  list(APPEND configure -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON)
endif()
if(LANGUAGE STREQUAL "C")
  list(APPEND configure -DCMAKE_C_COMPILER=${CC} "-DCMAKE_C_FLAGS=${C_FLAGS}")
endif()

# expect_package_in(DIR): the package was found in DIR or below it, not in
# the system.
function(expect_package_in dir)
  file(STRINGS ${WORK_DIR}/CMakeCache.txt found REGEX "^tgaload_DIR:")
  string(REGEX REPLACE "^[^=]*=" "" found "${found}")
  string(FIND "${found}/" "${dir}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "tgaload found in '${found}', not in ${dir}")
  endif()
endfunction()

if(MODE STREQUAL "cmake")
  run(${configure} -DCMAKE_PREFIX_PATH=${PREFIX})
  expect_package_in(${PREFIX})
elseif(MODE STREQUAL "build-tree")
  run(${configure} -Dtgaload_DIR=${PACKAGE_DIR})
  expect_package_in(${PACKAGE_DIR})
elseif(MODE STREQUAL "subproject")
  run(${configure} -DTGALOAD_SUBPROJECT_DIR=${SOURCE_DIR})
elseif(MODE STREQUAL "pkg-config")
  file(GLOB_RECURSE pc_file ${PREFIX}/tgaload.pc)
  if(NOT pc_file)
    message(FATAL_ERROR "no tgaload.pc in ${PREFIX}")
  endif()
  get_filename_component(pc_dir ${pc_file} DIRECTORY)
  if(NO_OPENGL)
    set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
    set(ENV{PKG_CONFIG_PATH} "")
  else()
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  endif()
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${pkg_modules}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result)
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir tgaload
                  OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config knows no tgaload in ${pc_dir}")
  endif()
  message(STATUS "pkg-config --cflags --libs ${pkg_modules}: ${flags}")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # A shared library is found at run time through the rpath.
  if(LANGUAGE STREQUAL "C")
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${LINKER_FLAGS}")
    run(${CC} -std=c99 ${c_flags} ${APP_DIR}/consumer.c
        -o ${WORK_DIR}/consumer ${flags} -Wl,-rpath,${libdir})
  else()
    separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
    run(${CXX} -std=c++17 ${cxx_flags} ${APP_DIR}/consumer.cpp
        -o ${WORK_DIR}/consumer ${flags} -Wl,-rpath,${libdir})
  endif()
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

if(NOT MODE STREQUAL "pkg-config")
  run(${CMAKE_COMMAND} --build ${WORK_DIR} --config ${BUILD_TYPE})
endif()

file(GLOB_RECURSE program LIST_DIRECTORIES false ${WORK_DIR}/consumer
     ${WORK_DIR}/consumer.exe)
execute_process(COMMAND ${program} WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE output RESULT_VARIABLE result)
string(STRIP "${output}" output)
message(STATUS "consumer printed: ${output}")
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "consumer exited with ${result}; expected '${expected}'")
endif()
