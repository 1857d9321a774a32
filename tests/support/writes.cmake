# Runs PROGRAM under STRACE with the file TYPED as its standard input and
# counts its writes to standard output, which must come to WRITES.
set(trace ${CMAKE_CURRENT_BINARY_DIR}/writes.trace)
execute_process(COMMAND ${STRACE} -o ${trace} -e trace=write ${PROGRAM}
  INPUT_FILE ${TYPED} OUTPUT_FILE /dev/null RESULT_VARIABLE status)
file(STRINGS ${trace} writes REGEX "^write\\(1,")
list(LENGTH writes count)
if(NOT status EQUAL 0 OR NOT count EQUAL WRITES)
  list(JOIN writes "\n" shown)
  message(FATAL_ERROR "exit status ${status}, and ${count} writes to standard "
    "output rather than ${WRITES}:\n${shown}")
endif()
