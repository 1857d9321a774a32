# cmake --build DIR --target uninstall removes each file that DIR's last
# cmake --install wrote, as its install_manifest.txt lists them, DESTDIR
# included; the folders it made are left.
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "No ${MANIFEST}: nothing was installed from this build folder")
  endif()
  file(STRINGS "${MANIFEST}" files)
  foreach(file IN LISTS files)
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endforeach()
  return()
endif()

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
    -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Removing what cmake --install wrote from this build folder"
  VERBATIM)
