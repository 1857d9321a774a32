# Runs PROGRAM as a user runs it, through the words of EMULATOR (joined by
# "|") when there are any, with the file TYPED as its standard input. With
# EXPECTED, a file, it must write exactly that, nothing on standard error,
# and exit 0; with OUTPUT, a file its standard output goes to that cannot
# take it, it must write MESSAGE and a line end on standard error and exit 1.
string(REPLACE "|" ";" command "${EMULATOR}")
list(APPEND command ${PROGRAM})
if(DEFINED OUTPUT)
  execute_process(COMMAND ${command} INPUT_FILE ${TYPED} OUTPUT_FILE ${OUTPUT}
    ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(expected_errors "${MESSAGE}\n")
  set(expected_status 1)
else()
  execute_process(COMMAND ${command} INPUT_FILE ${TYPED}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(READ ${EXPECTED} expected_output)
  if(NOT output STREQUAL expected_output)
    message(SEND_ERROR "standard output differs from ${EXPECTED}:\n${output}")
  endif()
  set(expected_errors "")
  set(expected_status 0)
endif()
if(NOT errors STREQUAL expected_errors)
  message(SEND_ERROR "standard error: \"${errors}\", not \"${expected_errors}\"")
endif()
if(NOT status STREQUAL expected_status)
  message(SEND_ERROR "exit status ${status}, not ${expected_status}")
endif()
