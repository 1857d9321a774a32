# Read by CPack before each generator it runs.

# The .debs install under /usr, the shared library in Debian's folder for
# the machine's architecture, as only a shared build configured for /usr
# lays them out. The package preset is such a build.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_RING_LIBRARY_TYPE STREQUAL "SHARED_LIBRARY"
      OR NOT CPACK_RING_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The Debian packages are made from a shared build "
      "configured for /usr, and this one is a ${CPACK_RING_LIBRARY_TYPE} "
      "build for ${CPACK_RING_INSTALL_PREFIX}: run "
      "cmake --workflow --preset package")
  endif()
endif()

# Every time stamp in a package is the time of the commit it is made from,
# so that the same commit makes the same bytes whenever it is built. A
# SOURCE_DATE_EPOCH already set is kept, as the reproducible-builds
# convention has it; a tree without git history has no such time to give.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${CPACK_RING_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status
      ERROR_QUIET)
  endif()
  if(Git_FOUND AND status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  else()
    message(WARNING "No git commit to take the packages' time stamps from: "
      "they get the time of this run. Set SOURCE_DATE_EPOCH for the same bytes "
      "every time.")
  endif()
endif()
