# Fails when a source file of FOLDER includes a header matching FORBIDDEN:
# a lower folder that includes a higher one makes a cycle that the linker
# only notices once the two are split into libraries.
#   cmake -DFOLDER=<dir> -DFORBIDDEN=<regex on the included path> -P include_check.cmake
file(GLOB_RECURSE sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    if(header MATCHES "${FORBIDDEN}")
      file(RELATIVE_PATH name "${FOLDER}" "${source}")
      string(APPEND found "\n  ${name}: ${header}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${FOLDER} includes what it must not:${found}")
endif()
