# Installs the loader into PREFIX, for the consumer tests. With SOURCE_DIR
# set, first configures and builds the library alone into BUILD_DIR (the kind
# of library the test's own build is not); otherwise installs BUILD_DIR as
# it stands.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... [-DCONFIG=...]
#         [-DSOURCE_DIR=... -DSHARED=ON|OFF -DGENERATOR=... -DCXX=...
#          -DCXX_FLAGS=... -DLINKER_FLAGS=... -DBUILD_TYPE=... -DWERROR=...
#          [-DOPENGL=OFF]]
#         -P install_loader.cmake
#
# With OPENGL=OFF the library is configured without its OpenGL layer, and
# with CMake's OpenGL lookup disabled, so that a configure that still looks
# for OpenGL fails.

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

if(SOURCE_DIR)
  if(NOT BUILD_TYPE)
    set(BUILD_TYPE Release)
  endif()
  set(opengl_options "")
  if(DEFINED OPENGL AND NOT OPENGL)
    set(opengl_options -DTGALOAD_OPENGL=OFF -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON)
  endif()
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX}
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}"
      -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DBUILD_SHARED_LIBS=${SHARED}
      -DTGALOAD_WERROR=${WERROR}
      -DTGALOAD_BUILD_TESTS=OFF -DTGALOAD_BUILD_DEMO=OFF
      -DTGALOAD_BUILD_BENCH=OFF -DTGALOAD_BUILD_FUZZ=OFF ${opengl_options})
  run(${CMAKE_COMMAND} --build ${BUILD_DIR} --config ${BUILD_TYPE})
  set(CONFIG ${BUILD_TYPE})
endif()

file(REMOVE_RECURSE ${PREFIX})
if(CONFIG)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
      --config ${CONFIG})
else()
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
endif()
