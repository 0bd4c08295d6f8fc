# Fails when an object file of the decode core names an OpenGL, GLU, GLX or
# EGL function, or anything that prints: the core must decode with no
# context and print nothing. Every symbol an object defines or references
# counts.
#
#   cmake -DNM=<nm> -DOBJECTS=<object files, separated by "|"> -P <this file>

if(NOT NM OR NOT OBJECTS)
  message(FATAL_ERROR "usage: cmake -DNM=<nm> -DOBJECTS=<a.o|b.o> -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()

# OpenGL and its kin by prefix; output by name: the C functions that write
# to standard output or standard error, the streams themselves, and the C++
# standard streams (mangled).
set(forbidden
    "^(gl|glu|egl)[A-Z]"
    "^glX"
    "^(printf|vprintf|puts|putchar|putchar_unlocked|perror)$"
    "^__(v)?printf_chk$"
    "^(stdout|stderr|_IO_2_1_stdout_|_IO_2_1_stderr_)$"
    "^_ZSt4(cout|cerr|clog)$"
    "^_ZSt5(wcout|wcerr|wclog)$"
    # Windows' C runtime: its streams and MinGW-w64's printf.
    "^(__iob_func|__acrt_iob_func)$"
    "^__mingw_(v)?printf$")

string(REPLACE "|" ";" objects "${OBJECTS}")
set(found "")
set(checked 0)
foreach(object IN LISTS objects)
  execute_process(COMMAND "${NM}" -P "${object}"
                  OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  math(EXPR checked "${checked} + 1")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # nm -P: "<name> <type> [<value> <size>]"; a name may carry a version.
    string(REGEX REPLACE " .*" "" name "${line}")
    string(REGEX REPLACE "@.*" "" name "${name}")
    # A function a Windows DLL gives is named through its import slot.
    string(REGEX REPLACE "^__imp_" "" name "${name}")
    foreach(pattern IN LISTS forbidden)
      if(name MATCHES "${pattern}")
        get_filename_component(file "${object}" NAME)
        list(APPEND found "${file}: ${name}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "the decode core names what it must not:\n  ${lines}")
endif()
message(STATUS "${checked} object files: no OpenGL and no printing")
