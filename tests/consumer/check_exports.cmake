# Checks that the installed shared library exports the public API of the
# headers and nothing else: every TGALOAD_API name is a defined dynamic
# symbol, and every defined dynamic symbol is one of them.
#
#   cmake -DPREFIX=... -DHEADER_DIR=... -DNM=... -P check_exports.cmake
#
# Or, for tgaload.dll, its export table as objdump prints it, demangled:
#
#   cmake -DDLL=... -DHEADER_DIR=... -DOBJDUMP=... -DCXXFILT=... -P ...

if(DLL)
  set(library ${DLL})
else()
  file(GLOB_RECURSE library ${PREFIX}/libtgaload.so)
endif()
if(NOT library)
  message(FATAL_ERROR "no libtgaload.so in ${PREFIX}")
endif()

file(GLOB headers ${HEADER_DIR}/*.h)
set(header)
foreach(file IN LISTS headers)
  file(READ ${file} text)
  string(APPEND header "\n${text}")
endforeach()
# A declaration starts its line; its name is the last word before "(" or ";",
# on the same line as TGALOAD_API or on a later one.
string(REGEX MATCHALL "\nTGALOAD_API[^(;]*" declarations "${header}")
set(api)
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE "[ \t\n]+" " " declaration "${declaration}")
  string(REGEX REPLACE ".*[ *&]([A-Za-z_][A-Za-z0-9_]*) *$" "\\1" name
         "${declaration}")
  list(APPEND api ${name})
endforeach()
list(SORT api)
if(NOT api)
  message(FATAL_ERROR "no TGALOAD_API declaration found in ${HEADER_DIR}")
endif()

if(DLL)
  # "\t[   3] <mangled name>" in the export table, made "0 T <name>(...)"
  # as nm prints it.
  execute_process(COMMAND ${OBJDUMP} -p ${library}
                  OUTPUT_VARIABLE table RESULT_VARIABLE result)
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_]*\n" entries
         "${table}")
  list(TRANSFORM entries REPLACE "^\t\\[ *[0-9]+\\] ([^\n]*)\n$" "\\1")
  execute_process(COMMAND ${CXXFILT} ${entries} OUTPUT_VARIABLE names)
  string(REGEX REPLACE "\n$" "" names "${names}")
  string(REGEX REPLACE "([^\n]+)" "0 T \\1" symbols "${names}")
else()
  execute_process(COMMAND ${NM} -D -C --defined-only ${library}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the symbols of ${library} failed")
endif()
string(REGEX REPLACE "\n$" "" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
set(exported)
foreach(line IN LISTS symbols)
  # Instances of the standard library's templates that the loader's code
  # made (a Debug build leaves std::swap_ranges out of line): weak, and
  # visible whatever the visibility preset, as libstdc++ declares namespace
  # std visible.
  if(line MATCHES "^[0-9a-fA-F]* +[VW] +[^(]*std::")
    continue()
  endif()
  # "<address> <type> <name>(<parameters>)"
  string(REGEX REPLACE "^[0-9a-fA-F]* +[A-Za-z] +([^( ]+).*" "\\1" name
         "${line}")
  # Symbols the linker defines in every shared object, AddressSanitizer's
  # ODR markers, and the type information of function types that clang's
  # UndefinedBehaviorSanitizer emits ("typeinfo for void (TargaImage&)").
  if(NOT name MATCHES
     "^(__bss_start|_edata|_end|_init|_fini|__odr_asan[.].*|typeinfo)$")
    list(APPEND exported ${name})
  endif()
endforeach()
list(SORT exported)

if(NOT exported STREQUAL api)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${api})
  set(missing ${api})
  list(REMOVE_ITEM missing ${exported})
  message(FATAL_ERROR "exports differ from the public API\n"
          "  exported but not public: ${extra}\n"
          "  public but not exported: ${missing}")
endif()
list(LENGTH api count)
message(STATUS "${count} public symbols exported, nothing else")
