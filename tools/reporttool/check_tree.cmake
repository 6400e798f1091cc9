# reporttool check, then reporttool test, over the source tree (TOOL, TREE).
foreach(command check test)
  execute_process(COMMAND ${TOOL} ${command} ${TREE} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "reporttool ${command} ${TREE} failed (${rc})")
  endif()
endforeach()
