# GoogleTest for a cross build: a target system has no GoogleTest package of
# its own on this machine, so the tests build one from the sources Debian's
# googletest package installs (TGALOAD_GOOGLETEST_SOURCE), with the same
# compiler. Its build gives the targets GTest::gtest and GTest::gtest_main,
# as find_package(GTest) does; this sets GTest_FOUND.

set(TGALOAD_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, built for a cross build's target")

if(EXISTS ${TGALOAD_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "")
  set(INSTALL_GTEST OFF CACHE BOOL "")
  # Static, whatever kind the library is.
  set(tgaload_shared ${BUILD_SHARED_LIBS})
  set(BUILD_SHARED_LIBS OFF)
  add_subdirectory(${TGALOAD_GOOGLETEST_SOURCE}
                   ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(BUILD_SHARED_LIBS ${tgaload_shared})
  set(GTest_FOUND ON)
endif()
