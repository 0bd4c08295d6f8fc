# Checks an install of the library built without its OpenGL layer: the
# shared library names no OpenGL, GLU, GLX or EGL function and nothing that
# prints (the decode core's own check, SYMBOL_CHECK), it loads no OpenGL,
# GLU, EGL or X11 library, and the OpenGL layer's header is not installed.
#
#   cmake -DPREFIX=... -DNM=... -DSYMBOL_CHECK=... -P check_no_opengl.cmake

file(GLOB_RECURSE library ${PREFIX}/libtgaload.so)
if(NOT library)
  message(FATAL_ERROR "no libtgaload.so in ${PREFIX}")
endif()

set(OBJECTS ${library})
include(${SYMBOL_CHECK})

file(GET_RUNTIME_DEPENDENCIES LIBRARIES ${library}
     RESOLVED_DEPENDENCIES_VAR resolved
     UNRESOLVED_DEPENDENCIES_VAR unresolved)
set(needed ${resolved} ${unresolved})
list(FILTER needed INCLUDE REGEX "/?lib(GL|GLU|GLX|OpenGL|EGL|X11|xcb)[.-]")
if(needed)
  list(JOIN needed "\n  " needed)
  message(FATAL_ERROR "the library needs OpenGL or X11 libraries:\n  ${needed}")
endif()

file(GLOB_RECURSE opengl_header ${PREFIX}/tgaload.h)
if(opengl_header)
  message(FATAL_ERROR "the OpenGL layer's header is installed: ${opengl_header}")
endif()
list(LENGTH resolved count)
message(STATUS "${count} libraries needed, none of OpenGL or X11")
