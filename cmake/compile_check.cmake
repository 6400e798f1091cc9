# Run by CTest (cmake -P): compiles SOURCE with -D${CASE} and the flags of
# RSP, and passes when the compiler's answer is the one EXPECTed: "accepted"
# (no error) or "refused" (an error naming a deleted function, so that a
# missing header or a typo in the check does not pass for a refusal).
execute_process(
  COMMAND ${COMPILER} @${RSP} -D${CASE} ${SOURCE}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(EXPECT STREQUAL "accepted")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CASE} should compile:\n${err}")
  endif()
  message(STATUS "${CASE} compiles")
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${CASE} compiled; it must be refused")
  endif()
  if(NOT err MATCHES "deleted")
    message(FATAL_ERROR "${CASE} was refused for another reason:\n${err}")
  endif()
  message(STATUS "${CASE} refused: use of a deleted function")
endif()
