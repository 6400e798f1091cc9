# Runs the program twice on an empty home: the first start makes the
# settings file and the database, the second opens them.
file(REMOVE_RECURSE ${HOME_DIR})
foreach(run first second)
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${run} start failed (${rc}): ${out} ${err}")
  endif()
  foreach(made database/data.gdb VarnokeCSv2.ini)
    if(NOT EXISTS ${HOME_DIR}/${made})
      message(FATAL_ERROR "${run} start left no ${made} in ${HOME_DIR}")
    endif()
  endforeach()
endforeach()
