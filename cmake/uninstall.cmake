# cmake --build DIR --target uninstall removes what cmake --install put in
# place from this build folder, and nothing else.
#
# It does not read install_manifest.txt: cpack writes that file too, with
# the paths its packages install to, and removing those would take away
# files that dpkg owns. Instead, every plain cmake --install adds the files
# it wrote to ring-installed.txt. An install into DESTDIR is a staging
# install, which is how cpack makes its packages; neither is recorded.
set(ring_install_record ${PROJECT_BINARY_DIR}/ring-installed.txt)

# Deferred to the end of the top folder, so that it runs after every other
# install rule, for whichever component is installed.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT CMAKE_INSTALL_PREFIX MATCHES \"/_CPack_Packages/\")
    set(record [[${ring_install_record}]])
    if(EXISTS \"\${record}\")
      file(STRINGS \"\${record}\" recorded)
    else()
      set(recorded)
    endif()
    list(APPEND recorded \${CMAKE_INSTALL_MANIFEST_FILES})
    list(REMOVE_DUPLICATES recorded)
    list(JOIN recorded \"\\n\" text)
    file(WRITE \"\${record}\" \"\${text}\\n\")
  endif()" ALL_COMPONENTS)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${ring_install_record}
    -P ${PROJECT_SOURCE_DIR}/packaging/uninstall.cmake
  COMMENT "Removing what cmake --install put in place from this build folder"
  VERBATIM)
