# Fails when a source of the program calls processEvents( anywhere but in
# RunPendingEvents (foundation/common/event_loops.cpp): a nested event loop
# of its own would let the user's clicks and keys run in the middle of the
# work (docs/architecture.md, "Nested event loops"). The tests and their
# helpers (*_test.cpp, *test_support*, platform/testing) may pump as they need.
#   cmake -DFOLDER=<dir>[|<dir>…] -P event_loop_check.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" folders "${FOLDER}")
set(found "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources "${folder}/*.h" "${folder}/*.cpp")
  foreach(source IN LISTS sources)
    if(source MATCHES "_test\\.cpp$|test_support|/platform/testing/|/foundation/common/event_loops\\.cpp$")
      continue()
    endif()
    file(STRINGS "${source}" lines REGEX "processEvents\\(")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "processEvents called outside RunPendingEvents (foundation/common/event_loops.h):${found}")
endif()
