# Two slips the shared widget helpers cannot see, over the sources of FOLDER
# (tests included):
# - a frame class without Q_OBJECT: the program's classes (named T…) built
#   on QWidget or QFrame, directly or through another of them, declared in a
#   header. Without its own meta-object a frame passes for a plain panel, and
#   ActiverControles disables it, whatever its controls' tags say;
# - the dynamic property "Tag" set or read: the program's tag is "tag"
#   (SetTag/Tag of foundation/ui/control_tag.h), "Tag" is another property
#   that no helper reads.
#   cmake -DFOLDER=<dir>[|<dir>…] -P widget_check.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" folders "${FOLDER}")
set(headers "")
set(sources "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found_headers "${folder}/*.h")
  file(GLOB_RECURSE found_sources "${folder}/*.h" "${folder}/*.cpp")
  list(APPEND headers ${found_headers})
  list(APPEND sources ${found_sources})
endforeach()

set(id "[A-Za-z_][A-Za-z_0-9]*")
set(ws "[ \t\r\n]")
# Each class declared in a header with its first public base: "name base file has".
set(classes "")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  set(text "\n${text}")
  # At the start of a line: an example in a comment is not a declaration.
  string(REGEX MATCHALL "\nclass${ws}+${id}${ws}*(final${ws}*)?:${ws}*public${ws}+${id}" declarations "${text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "^\nclass${ws}+(${id}).*$" "\\1" name "${declaration}")
    string(REGEX REPLACE "^.*public${ws}+(${id})$" "\\1" base "${declaration}")
    string(FIND "${text}" "${declaration}" at)
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(FIND "${rest}" "\n};" end)
    if(end GREATER -1)
      string(SUBSTRING "${rest}" 0 ${end} rest)
    endif()
    string(FIND "${rest}" "Q_OBJECT" q)
    if(q GREATER -1)
      set(has 1)
    else()
      set(has 0)
    endif()
    list(APPEND classes "${name}|${base}|${header}|${has}")
  endforeach()
endforeach()

# The frame classes: T… on QWidget or QFrame, then their descendants.
set(frames QWidget QFrame)
set(grew TRUE)
while(grew)
  set(grew FALSE)
  foreach(entry IN LISTS classes)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 base)
    if(name MATCHES "^T" AND base IN_LIST frames AND NOT name IN_LIST frames)
      list(APPEND frames "${name}")
      set(grew TRUE)
    endif()
  endforeach()
endwhile()

set(found "")
foreach(entry IN LISTS classes)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 2 header)
  list(GET parts 3 has)
  if(name IN_LIST frames AND NOT has)
    string(APPEND found "\n  ${header}: ${name} has no Q_OBJECT")
  endif()
endforeach()

foreach(source IN LISTS sources)
  if(source MATCHES "widget_check")
    continue()
  endif()
  file(STRINGS "${source}" lines REGEX "[Pp]roperty\\(\"Tag\"")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${source}: the property \"Tag\" (the tag is \"tag\", SetTag/Tag): ${line}")
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "Widget slips:${found}")
endif()
