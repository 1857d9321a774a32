# Run by CPack on each package it made: each .deb is packed again by
# dpkg-deb, Debian's own tool, for two things CPack does not do.
# - CPack's ar members take the packager's umask as their modes, so that
#   the same files made under another umask give other bytes; dpkg-deb's
#   are fixed.
# - CPack gives a package with a shared library in /usr/lib a postinst and
#   a postrm that call ldconfig. Debian runs ldconfig through the trigger
#   that libring1 declares instead, and calling it from the scripts as well
#   is what lintian warns of; scripts that do nothing else are dropped.
find_program(RING_DPKG_DEB dpkg-deb REQUIRED)

set(ring_cpack_postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(ring_cpack_postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

function(ring_run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(root "${CPACK_TOPLEVEL_DIRECTORY}/repack")
  file(REMOVE_RECURSE "${root}")
  ring_run(${RING_DPKG_DEB} --raw-extract "${deb}" "${root}")
  set(control "${root}/DEBIAN")
  if(EXISTS "${control}/triggers" AND EXISTS "${control}/postinst"
      AND EXISTS "${control}/postrm")
    file(READ "${control}/triggers" triggers)
    file(READ "${control}/postinst" postinst)
    file(READ "${control}/postrm" postrm)
    if(triggers MATCHES "(^|\n)activate-noawait ldconfig\n"
        AND postinst STREQUAL ring_cpack_postinst
        AND postrm STREQUAL ring_cpack_postrm)
      file(REMOVE "${control}/postinst" "${control}/postrm")
    endif()
  endif()
  # What was extracted took the packager's umask; Debian's modes are put
  # back: folders and programs 0755, other files 0644.
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
      continue()
    endif()
    set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(IS_DIRECTORY "${entry}")
      list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    else()
      execute_process(COMMAND test -x "${entry}" RESULT_VARIABLE not_executable)
      if(not_executable EQUAL 0)
        list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
      endif()
    endif()
    file(CHMOD "${entry}" PERMISSIONS ${mode})
  endforeach()
  file(CHMOD "${root}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # SOURCE_DATE_EPOCH, set for this cpack run, gives the archive's times.
  ring_run(${RING_DPKG_DEB} --root-owner-group -Zgzip --build "${root}" "${deb}")
  file(REMOVE_RECURSE "${root}")
endforeach()
