# Fails unless the DLL exports exactly the library's three functions.
#   cmake -DDLL=libring.dll -DOBJDUMP=x86_64-w64-mingw32-objdump -P dll_exports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL}
  OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
# The export table's names, one "[ N] name" line each, end at a blank line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${headers}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
set(expected
  _ZN7ringlib2v110deleteNodeEPNS0_4NodeE
  _ZN7ringlib2v116printRingForwardEPKNS0_4NodeE
  _ZN7ringlib2v116printRingReverseEPKNS0_4NodeE)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${DLL} exports:\n  ${names}\nnot exactly:\n  ${expected}")
endif()
message(STATUS "${DLL} exports exactly: ${names}")
