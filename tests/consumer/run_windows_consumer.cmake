# Installs a Windows build of the loader into PREFIX, cross-builds the
# program in windows_app/ against it with the same toolchain file, and runs
# it under the build's emulator (Wine) beside the installed DLLs; the test
# passes when it prints the pixels it wrote and read back.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWORK_DIR=... -DAPP_DIR=...
#         -DTOOLCHAIN=... -DGENERATOR=... -DBUILD_TYPE=... -DEMULATOR=...
#         -P run_windows_consumer.cmake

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
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${WORK_DIR}/consumer.exe
                WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE output RESULT_VARIABLE result)
string(STRIP "${output}" output)
set(expected "tgaload consumer: ff0000 0000ff")
message(STATUS "consumer printed: ${output}")
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "consumer exited with ${result}; expected '${expected}'")
endif()
