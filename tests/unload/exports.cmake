# Checks the dynamic symbols that FILE defines, demangled: with EXPECTED,
# they must be exactly those names, separated by "|"; with FORBIDDEN, none may
# match that regular expression. Neither may be a GNU unique symbol, which
# would keep FILE loaded after dlclose.
#   cmake -DNM=nm -DFILE=lib.so "-DEXPECTED=f()|g(int)" -P exports.cmake
#   cmake -DNM=nm -DFILE=lib.so -DFORBIDDEN=^ns:: -P exports.cmake
execute_process(COMMAND ${NM} -DC --defined-only ${FILE}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${FILE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(defined)
foreach(line IN LISTS lines)
  # address, kind, then the name, which may hold spaces
  if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.*)$")
    message(FATAL_ERROR "${NM} wrote: ${line}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "u")
    message(FATAL_ERROR "${FILE} has a unique symbol: ${CMAKE_MATCH_2}")
  endif()
  list(APPEND defined "${CMAKE_MATCH_2}")
endforeach()

if(DEFINED FORBIDDEN)
  foreach(name IN LISTS defined)
    if(name MATCHES "${FORBIDDEN}")
      message(FATAL_ERROR "${FILE} exports ${name}")
    endif()
  endforeach()
  return()
endif()

string(REPLACE "|" ";" expected "${EXPECTED}")
list(SORT defined)
list(SORT expected)
if(NOT defined STREQUAL expected)
  list(JOIN defined "\n  " got)
  list(JOIN expected "\n  " wanted)
  message(FATAL_ERROR "${FILE} exports:\n  ${got}\nand should export:\n  ${wanted}")
endif()
