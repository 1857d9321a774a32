# Run by CPack on each package it made. CPack gives a package with a shared
# library in /usr/lib a postinst and a postrm that call ldconfig. Debian
# runs ldconfig through the trigger that libring1 declares instead, and
# calling it from the scripts as well is what lintian warns of; so a
# package whose scripts do nothing else is packed again without them.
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
  set(root "${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger")
  file(REMOVE_RECURSE "${root}")
  ring_run(${RING_DPKG_DEB} --raw-extract "${deb}" "${root}")
  set(control "${root}/DEBIAN")
  if(NOT EXISTS "${control}/triggers" OR NOT EXISTS "${control}/postinst"
      OR NOT EXISTS "${control}/postrm")
    continue()
  endif()
  file(READ "${control}/triggers" triggers)
  file(READ "${control}/postinst" postinst)
  file(READ "${control}/postrm" postrm)
  if(NOT triggers MATCHES "(^|\n)activate-noawait ldconfig\n"
      OR NOT postinst STREQUAL ring_cpack_postinst
      OR NOT postrm STREQUAL ring_cpack_postrm)
    continue()
  endif()
  file(REMOVE "${control}/postinst" "${control}/postrm")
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
