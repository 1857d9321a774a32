# The Wine prefix of a test run, and the wineserver kept for it.
#
# Included by ctest as it reads the tests, before the test programs list
# theirs: WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES get defaults where they
# are unset, the prefix one in the build folder, and a prefix not made yet is
# made, with what Wine says the first time in a log rather than in the tests'
# output.
#
# Run with -DACTION=start or stop, as the setup and cleanup of the fixture
# that every test requires: one wineserver for the whole run, and Wine's own
# services started with no test's output to hold open. Without it each test
# program, its output in ctest's pipes, waits about two seconds for the
# services it started to end, and one that starts as an idle server stops
# loses its connection. Only a server that start made persistent is stopped.

# Runs the command with what it says in LOG, and stops with problem and
# that when it fails.
function(run_logged problem)
  execute_process(COMMAND ${ARGN}
    INPUT_FILE /dev/null OUTPUT_FILE "${LOG}" ERROR_FILE "${LOG}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(READ "${LOG}" said)
    message(FATAL_ERROR "${problem}:\n${said}")
  endif()
endfunction()

if(NOT ACTION)
  foreach(default IN ITEMS "WINEPREFIX=${DEFAULT_PREFIX}" "WINEDEBUG=-all"
      "WINEDLLOVERRIDES=mscoree,mshtml=")
    string(REGEX MATCH "^[^=]*" name "${default}")
    string(REGEX REPLACE "^[^=]*=" "" value "${default}")
    if(NOT DEFINED ENV{${name}})
      set(ENV{${name}} "${value}")
    endif()
  endforeach()
  if(NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
    file(MAKE_DIRECTORY "$ENV{WINEPREFIX}")
    run_logged("wineboot could not make the prefix $ENV{WINEPREFIX}"
      "${WINE}" wineboot --init)
  endif()
  return()
endif()

# The marker names the prefix whose server start made persistent, and stays
# until stop has stopped that server: one that start finds was left by a run
# cut short, and its server is stopped before this run keeps its own.
set(owned "${STATE_DIR}/wineserver-started")
function(stop_marked_server)
  if(EXISTS "${owned}")
    file(STRINGS "${owned}" prefix LIMIT_COUNT 1)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${prefix}" "${WINESERVER}" -k
      INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
    file(REMOVE "${owned}")
  endif()
endfunction()

if(ACTION STREQUAL "start")
  stop_marked_server()
  # A new prefix's wineboot, and the test programs' listings, leave a server
  # that ends by itself seconds after its last program. One still there when
  # the wait runs out is not ours: it serves, and is left running.
  execute_process(COMMAND "${WINESERVER}" -w TIMEOUT 60
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  execute_process(COMMAND "${WINESERVER}" -p
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
    RESULT_VARIABLE status)
  if(status EQUAL 0)
    file(WRITE "${owned}" "$ENV{WINEPREFIX}\n")
  endif()
  run_logged("Wine runs no program in $ENV{WINEPREFIX}" "${WINE}" cmd /c exit)
elseif(ACTION STREQUAL "stop")
  stop_marked_server()
endif()
