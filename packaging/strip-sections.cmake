# Run by CPack on the staged files, before it packs them. The strip that
# install does leaves the compiler's .comment and the .note section in every
# program and object; Debian's own tools take them out, and so does this.
if(NOT CPACK_STRIP_FILES OR NOT CPACK_RING_STRIP)
  return()
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  # A link is stripped through what it names, which may lie in another
  # package's staging folder.
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 8 HEX)
  if(magic MATCHES "^7f454c46")
    set(options)
  elseif(magic STREQUAL "213c617263683e0a") # "!<arch>\n": a static library
    # Its symbol table is what a linker needs: only debug data may go.
    set(options --strip-debug --enable-deterministic-archives)
  else()
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_RING_STRIP}" ${options}
      --remove-section=.comment --remove-section=.note "${file}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
