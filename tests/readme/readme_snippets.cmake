# readme_snippets(<markdown file> <output directory> <sources variable>):
# writes each ```cpp and ```c block of the file as a source file of its own
# in the directory, and appends their paths to the variable.
#
# A block is the body of a function: its statements, with its #include
# lines moved to the top of the file. The names the README's examples use
# without declaring them are the function's parameters: `name` (a texture
# name), `program` and `quad` (a shader program and a vertex array), all
# three unsigned as GLuint is, and, in C++, `bytes` (a file held in memory).
# readme_prelude.h includes what the examples take for granted (the standard
# headers, tgaload's), but no OpenGL header: an example includes those. A
# #line directive makes the compiler's messages name the file's lines.

function(readme_snippets markdown directory sources_variable)
  file(READ ${markdown} text)
  get_filename_component(file_name ${markdown} NAME)
  get_filename_component(stem ${markdown} NAME_WE)
  string(MAKE_C_IDENTIFIER "${stem}" stem)
  file(MAKE_DIRECTORY ${directory})
  set(sources "")
  set(rest "${text}")
  set(line 1)
  while(TRUE)
    string(REGEX MATCH "```(cpp|c)\n" fence "${rest}")
    if(NOT fence)
      break()
    endif()
    set(language ${CMAKE_MATCH_1})
    string(FIND "${rest}" "${fence}" start)
    string(SUBSTRING "${rest}" 0 ${start} before)
    string(LENGTH "${fence}" fence_length)
    math(EXPR body_start "${start} + ${fence_length}")
    string(SUBSTRING "${rest}" ${body_start} -1 rest)
    string(FIND "${rest}" "\n```" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${markdown}: a ```${language} block never ends")
    endif()
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" 0 ${end} body)
    string(SUBSTRING "${rest}" ${end} -1 rest)

    # The block's first line in the file: lines before it, plus the fence.
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines skipped)
    math(EXPR line "${line} + ${skipped} + 1")
    string(REGEX MATCHALL "\n" newlines "${body}")
    list(LENGTH newlines body_lines)

    string(REGEX MATCHALL "#include[^\n]*" includes "${body}")
    list(JOIN includes "\n" includes)
    # An include's line stays, empty, so that the line numbers hold.
    string(REGEX REPLACE "#include[^\n]*" "" body "${body}")

    set(function ${stem}_line_${line})
    if(language STREQUAL "cpp")
      set(extension cpp)
      string(CONCAT parameters "unsigned name, unsigned program, "
             "unsigned quad, const std::vector<std::uint8_t>& bytes")
      set(uses "(void)name, (void)program, (void)quad, (void)bytes;")
    else()
      set(extension c)
      set(parameters "unsigned name, unsigned program, unsigned quad")
      set(uses "(void)name, (void)program, (void)quad;")
    endif()
    string(CONCAT source
           "/* ${file_name}, line ${line}, as the body of a function. */\n"
           "#include \"readme_prelude.h\"\n" "${includes}\n"
           "void ${function}(${parameters});\n"
           "void ${function}(${parameters}) {\n" "  ${uses}\n"
           "#line ${line} \"${file_name}\"\n" "${body}" "}\n")
    set(path ${directory}/${function}.${extension})
    # Rewritten only when it changed, so an unchanged snippet is not rebuilt.
    file(WRITE ${path}.new "${source}")
    configure_file(${path}.new ${path} COPYONLY)
    list(APPEND sources ${path})

    # The next search starts after the closing fence.
    math(EXPR line "${line} + ${body_lines}")
  endwhile()
  if(NOT sources)
    message(FATAL_ERROR "${markdown}: no ```cpp or ```c block found")
  endif()
  # Files of snippets that moved or went away.
  file(GLOB written ${directory}/${stem}_line_*)
  foreach(file IN LISTS written)
    string(REGEX REPLACE "[.]new$" "" kept "${file}")
    if(NOT kept IN_LIST sources)
      file(REMOVE ${file})
    endif()
  endforeach()
  set(${sources_variable} ${${sources_variable}} ${sources} PARENT_SCOPE)
endfunction()
