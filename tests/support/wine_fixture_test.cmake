# The Wine fixture's server, seen from outside it (wine.cmake):
#   cmake -DCHECK=kept -DSTATE_DIR=DIR -P wine_fixture_test.cmake
# in a run of the tests: the fixture's marker names this run's prefix, and
# that prefix's server is alive.
#   cmake -DCHECK=lifecycle -DWINE=... -DWINESERVER=... -DFIXTURE=wine.cmake
#     -DWORK=DIR -P wine_fixture_test.cmake
# on a prefix made anew in DIR, used once as a test program's listing uses it:
# after start the marker is there and the server alive, after stop neither;
# and a server left by a start with no stop, as a run cut short leaves it, is
# stopped by the next run.

# Whether a server runs for the prefix: it holds a lock on the file "lock" in
# a folder named after the prefix's device and inode, as long as it lives.
function(server_alive prefix result)
  execute_process(COMMAND stat -c "%D %i" "${prefix}"
    OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(id UNIX_COMMAND "${id}")
  list(GET id 0 device)
  list(GET id 1 inode)
  math(EXPR inode "${inode}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" inode "${inode}")
  set(roots /tmp)
  foreach(root IN ITEMS "$ENV{TMPDIR}" "$ENV{XDG_RUNTIME_DIR}")
    if(NOT root STREQUAL "")
      list(APPEND roots "${root}")
    endif()
  endforeach()
  list(TRANSFORM roots APPEND "/*/server-${device}-${inode}/lock")
  file(GLOB locks ${roots})
  set(alive FALSE)
  foreach(lock IN LISTS locks)
    file(LOCK "${lock}" TIMEOUT 0 RESULT_VARIABLE taken)
    if(taken EQUAL 0)
      file(LOCK "${lock}" RELEASE)
    else()
      set(alive TRUE)
    endif()
  endforeach()
  set(${result} ${alive} PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "kept")
  set(marker "${STATE_DIR}/wineserver-started")
  if(NOT EXISTS "${marker}")
    message(FATAL_ERROR "The fixture left no marker: it keeps no server for this run")
  endif()
  file(STRINGS "${marker}" prefix LIMIT_COUNT 1)
  if(NOT prefix STREQUAL "$ENV{WINEPREFIX}")
    message(FATAL_ERROR "The marker names ${prefix}, not this run's $ENV{WINEPREFIX}")
  endif()
  server_alive("${prefix}" alive)
  if(NOT alive)
    message(FATAL_ERROR "No server runs for ${prefix}, which the marker names")
  endif()
  return()
endif()

set(prefix "${WORK}/prefix")
set(marker "${WORK}/wineserver-started")
set(ENV{WINEPREFIX} "${prefix}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Stops whatever server the prefix has, so that a failure leaves none behind.
function(fail)
  execute_process(COMMAND "${WINESERVER}" -k
    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET)
  message(FATAL_ERROR ${ARGN})
endfunction()

function(fixture action)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DACTION=${action} -DWINE=${WINE}
      -DWINESERVER=${WINESERVER} -DSTATE_DIR=${WORK} -DLOG=${WORK}/${action}.log
      -P "${FIXTURE}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("The fixture's ${action} failed")
  endif()
endfunction()

# After the fixture's action, the marker and the server are both there or
# both gone.
function(expect when wanted)
  server_alive("${prefix}" alive)
  if(EXISTS "${marker}")
    set(marked TRUE)
  else()
    set(marked FALSE)
  endif()
  if(NOT alive STREQUAL wanted OR NOT marked STREQUAL wanted)
    fail("${when}: server alive ${alive}, marker there ${marked}; both should be ${wanted}")
  endif()
endfunction()

# The prefix made as ctest makes it, then a program run as a listing runs
# one, which leaves a server that ends by itself.
execute_process(COMMAND "${CMAKE_COMMAND}" -DWINE=${WINE} -DDEFAULT_PREFIX=${prefix}
    -DLOG=${WORK}/wine.log -P "${FIXTURE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("The prefix ${prefix} could not be made")
endif()
execute_process(COMMAND "${WINE}" cmd /c exit
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)

fixture(start)
expect("after start on a new prefix" TRUE)
fixture(stop)
expect("after stop" FALSE)

fixture(start)
expect("after a start whose run is cut short" TRUE)
fixture(start)
expect("after the next run's start" TRUE)
fixture(stop)
expect("after the next run's stop" FALSE)

file(REMOVE_RECURSE "${WORK}")
