# cmake --build DIR --target uninstall removes each file that DIR's last
# cmake --install wrote, as its install_manifest.txt lists them, under the
# DESTDIR that install was given; the folders it made are left.
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "No ${MANIFEST}: nothing was installed from this build folder")
  endif()
  file(STRINGS "${MANIFEST}" files)
  set(destdir)
  if(EXISTS "${DESTDIR_RECORD}")
    file(READ "${DESTDIR_RECORD}" destdir)
  endif()
  foreach(file IN LISTS files)
    message(STATUS "Removing: ${destdir}${file}")
    file(REMOVE "${destdir}${file}")
  endforeach()
  return()
endif()

# The manifest names each file without DESTDIR, which is kept beside it.
set(ring_destdir_record ${PROJECT_BINARY_DIR}/install_destdir.txt)
install(CODE "file(WRITE [[${ring_destdir_record}]] \"\$ENV{DESTDIR}\")" ALL_COMPONENTS)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
    -DDESTDIR_RECORD=${ring_destdir_record} -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Removing what cmake --install wrote from this build folder"
  VERBATIM)
