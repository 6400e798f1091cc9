# Runs the program twice on an empty home: the first start creates the
# database, the second opens it.
file(REMOVE_RECURSE ${HOME_DIR})
foreach(run first second)
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run} start failed (${rc}): ${out} ${err}")
  endif()
  if(NOT EXISTS ${HOME_DIR}/database/data.gdb)
    message(FATAL_ERROR "${run} start left no database in ${HOME_DIR}/database")
  endif()
endforeach()
