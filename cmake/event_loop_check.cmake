# Fails when a source of the program runs events of its own anywhere but in
# foundation/common/event_loops.cpp (RunPendingEvents, WaitWithoutUserInput):
# a processEvents( call or a QEventLoop of its own would let the user's
# clicks and keys run in the middle of the work (docs/architecture.md,
# "Nested event loops"). The tests and their helpers (*_test.cpp,
# *test_support*, platform/testing) may pump as they need. One loop is the
# program's by design: MontrerModal (app/data/modele_form.cpp) shows a window
# modally as QDialog::exec does, the window taking the input.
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
    file(STRINGS "${source}" lines REGEX "processEvents\\(|QEventLoop[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[;({]")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(source MATCHES "/app/data/modele_form\\.cpp$" AND line MATCHES "^QEventLoop boucle;$")
        continue()
      endif()
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Events run outside foundation/common/event_loops.h (RunPendingEvents, WaitWithoutUserInput):${found}")
endif()
