# cmake -DABIDIFF=abidiff -DBASELINE=FILE -DSUPPRESSIONS=FILE -DLIBRARY=FILE
# -P abi-check.cmake: fails when LIBRARY breaks the ABI recorded in BASELINE.
# abidiff's status is a bit mask: 1 an error of its own, 2 a usage error,
# 4 an ABI change, 8 a change that breaks programs built against BASELINE.
# A change that only adds is shown and passes. Symbols with no debug
# information are left out: every function of ours has it in the build that
# is compared, and what has none is the standard library's, which the
# version script keeps from being exported.
if(NOT EXISTS "${BASELINE}")
  cmake_path(GET BASELINE FILENAME name)
  message(FATAL_ERROR "There is no ABI baseline abi/${name} for this soname: "
    "write it with cmake --build <package build folder> --target abi-baseline, "
    "and commit it")
endif()
execute_process(
  COMMAND "${ABIDIFF}" --no-show-locs --suppressions "${SUPPRESSIONS}"
    --no-unreferenced-symbols
    "${BASELINE}" "${LIBRARY}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE report
  ERROR_VARIABLE report)
if(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "abidiff did not run: ${status}")
endif()
# abidiff sets 8 only for what is gone; a type whose layout changed under
# a function sets 4, as does a function added. So the report decides: only
# additions pass.
math(EXPR broken "${status} & 8")
math(EXPR failed "${status} & 3")
string(REGEX MATCHALL "[0-9]+ (Removed|Changed)" lost "${report}")
list(FILTER lost EXCLUDE REGEX "^0 ")
if(failed)
  message(FATAL_ERROR "abidiff failed (status ${status}):\n${report}")
elseif(broken OR lost)
  message(FATAL_ERROR "The library breaks the ABI of its soname; bump the "
    "SOVERSION or undo the change:\n${report}")
elseif(status)
  message(STATUS "The ABI grew, compatibly: add what was added to "
    "packaging/debian/libring${SOVERSION}.symbols, and take a new baseline:\n${report}")
else()
  message(STATUS "The ABI is the baseline's")
endif()
