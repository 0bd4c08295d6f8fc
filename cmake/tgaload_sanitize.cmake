# TGALOAD_SANITIZE: the sanitizers this build is made with, a list of
# "address", "undefined" and "thread" ("address;undefined" or "thread"), the
# one place their flags are spelt. The flags go into CMAKE_CXX_FLAGS, so that
# every target compiles and links with them, and the consumer projects that
# the tests build do too. TGALOAD_SANITIZE_FLAGS holds them as a list, for
# targets that add flags of their own.

set(TGALOAD_SANITIZE "" CACHE STRING
    "Sanitizers for every target: a list of address, undefined, thread")
set(TGALOAD_SANITIZE_FLAGS "")

if(TGALOAD_SANITIZE)
  foreach(sanitizer IN LISTS TGALOAD_SANITIZE)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "TGALOAD_SANITIZE: unknown sanitizer '${sanitizer}' "
                          "(address, undefined or thread)")
    endif()
  endforeach()
  if("thread" IN_LIST TGALOAD_SANITIZE AND
     "address" IN_LIST TGALOAD_SANITIZE)
    message(FATAL_ERROR "TGALOAD_SANITIZE: thread and address do not mix")
  endif()

  list(JOIN TGALOAD_SANITIZE "," sanitizers)
  set(TGALOAD_SANITIZE_FLAGS -fsanitize=${sanitizers} -fno-omit-frame-pointer)
  if("undefined" IN_LIST TGALOAD_SANITIZE)
    # Undefined behaviour ends the program instead of printing a line.
    list(APPEND TGALOAD_SANITIZE_FLAGS -fno-sanitize-recover=undefined)
  endif()
  if("address" IN_LIST TGALOAD_SANITIZE AND
     CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The runtime inside each program, as clang links it: gcc's shared one
    # must come first in the library list, and a preloaded library (the
    # demo's memory check has one) would come before it.
    list(APPEND TGALOAD_SANITIZE_FLAGS -static-libasan)
  endif()
  list(JOIN TGALOAD_SANITIZE_FLAGS " " flags)
  string(APPEND CMAKE_CXX_FLAGS " ${flags}")
endif()
