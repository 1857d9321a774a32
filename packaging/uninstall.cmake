# cmake -DRECORD=FILE -P uninstall.cmake: removes each file that FILE lists,
# as cmake --install recorded them (cmake/uninstall.cmake), then FILE. A
# file that dpkg says belongs to an installed package is kept: a package
# installed over the same paths owns them now.
if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to remove: no cmake --install from this build folder "
    "is on record")
  return()
endif()
find_program(RING_DPKG_QUERY dpkg-query)
file(STRINGS "${RECORD}" files)
set(kept)
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    continue()
  endif()
  if(RING_DPKG_QUERY)
    execute_process(COMMAND ${RING_DPKG_QUERY} -S "${file}"
      RESULT_VARIABLE status OUTPUT_VARIABLE owner ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
      message(STATUS "Kept, dpkg owns it: ${owner}")
      list(APPEND kept "${file}")
      continue()
    endif()
  endif()
  message(STATUS "Removing: ${file}")
  file(REMOVE "${file}")
endforeach()
if(kept)
  list(JOIN kept "\n" text)
  file(WRITE "${RECORD}" "${text}\n")
else()
  file(REMOVE "${RECORD}")
endif()
