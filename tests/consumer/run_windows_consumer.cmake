# Installs a Windows build of the loader into PREFIX, cross-builds the
# program in windows_app/ against it with the same toolchain file, and runs
# it under the build's emulator (Wine) beside the installed DLLs; the test
# passes when it prints the pixels it wrote and read back. With PKG_CONFIG
# the same program is built once more from the installed tgaload.pc alone
# (pkg-config sees no other module, as on Windows, where there is no "gl")
# with the compiler CXX, and must print the same.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWORK_DIR=... -DAPP_DIR=...
#         -DTOOLCHAIN=... -DGENERATOR=... -DBUILD_TYPE=... -DEMULATOR=...
#         [-DPKG_CONFIG=... -DCXX=...] -P run_windows_consumer.cmake

include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    --config ${BUILD_TYPE})
run(${CMAKE_COMMAND} -S ${APP_DIR} -B ${WORK_DIR} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
file(STRINGS ${WORK_DIR}/CMakeCache.txt found REGEX "^tgaload_DIR:")
string(FIND "${found}" "${PREFIX}/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "tgaload found as '${found}', not in ${PREFIX}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR})

# Windows finds a program's DLLs beside it.
file(GLOB dlls ${PREFIX}/bin/*.dll)
if(dlls)
  file(COPY ${dlls} DESTINATION ${WORK_DIR})
endif()
set(programs consumer.exe)
if(PKG_CONFIG)
  file(GLOB_RECURSE pc_file ${PREFIX}/tgaload.pc)
  if(NOT pc_file)
    message(FATAL_ERROR "no tgaload.pc in ${PREFIX}")
  endif()
  get_filename_component(pc_dir ${pc_file} DIRECTORY)
  set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
  set(ENV{PKG_CONFIG_PATH} "")
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs tgaload
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config cannot resolve tgaload.pc alone")
  endif()
  message(STATUS "pkg-config --cflags --libs tgaload: ${flags}")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  foreach(library -lopengl32 -lglu32)
    list(FIND flags ${library} at)
    if(at EQUAL -1)
      message(FATAL_ERROR "tgaload.pc does not name ${library}")
    endif()
  endforeach()
  # Windows' runtime libraries static, as the toolchain file has them.
  run(${CXX} -std=c++17 ${APP_DIR}/consumer.cpp -o
      ${WORK_DIR}/consumer-pkg-config.exe ${flags} -static-libgcc
      -static-libstdc++ -Wl,-Bstatic -lwinpthread -Wl,-Bdynamic)
  list(APPEND programs consumer-pkg-config.exe)
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(expected "tgaload consumer: ff0000 0000ff")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${emulator} ${WORK_DIR}/${program}
                  WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_VARIABLE output RESULT_VARIABLE result)
  string(STRIP "${output}" output)
  message(STATUS "${program} printed: ${output}")
  if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR
            "${program} exited with ${result}; expected '${expected}'")
  endif()
endforeach()
