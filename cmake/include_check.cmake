# Fails when a source file of FOLDER includes a header matching FORBIDDEN:
# a lower folder that includes a higher one makes a cycle that the linker
# only notices once the two are split into libraries.
#   cmake -DFOLDER=<dir>[|<dir>…] -DFORBIDDEN=<regex on the included path>
#         [-DALLOWED=<regex on "<file relative to its folder>:<included path>">]
#         [-DFILES=<file listing one source a line>] [-DEXCEPT_TESTS=1]
#         [-DRULE=<the layer or tier held, said when it fails>] -P include_check.cmake
# EXCEPT_TESTS: a test program may include what it tests, so the files of
# tests (*_test.cpp, *_test_support.h/.cpp) are not read. FILES reads the
# sources it lists instead of FOLDER's, and lets them include one another
# (a rules file in a ui/ folder is still a rules file); ROOT is the folder
# the included paths start from.
cmake_minimum_required(VERSION 3.25)
set(sources "")
if(FILES)
  file(STRINGS "${FILES}" sources)
else()
  string(REPLACE "|" ";" folders "${FOLDER}")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found_sources "${folder}/*.h" "${folder}/*.cpp")
    foreach(source IN LISTS found_sources)
      if(NOT EXCEPT_TESTS OR NOT source MATCHES "_test(_support)?\\.(h|cpp)$")
        list(APPEND sources "${source}")
      endif()
    endforeach()
  endforeach()
endif()
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(name "${source}")
  if(ROOT)
    file(RELATIVE_PATH name "${ROOT}" "${source}")
  endif()
  foreach(folder IN LISTS folders)
    string(FIND "${source}" "${folder}/" at)
    if(at EQUAL 0)
      file(RELATIVE_PATH name "${folder}" "${source}")
    endif()
  endforeach()
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    if(header MATCHES "${FORBIDDEN}")
      if(ALLOWED AND "${name}:${header}" MATCHES "${ALLOWED}")
        continue()
      endif()
      if(FILES AND "${ROOT}/${header}" IN_LIST sources)
        continue()
      endif()
      string(APPEND found "\n  ${name}: ${header}")
    endif()
  endforeach()
endforeach()
if(found)
  if(RULE)
    message(FATAL_ERROR "${RULE}; these includes break it:${found}")
  endif()
  message(FATAL_ERROR "${FOLDER}${FILES} includes what it must not:${found}")
endif()
