# What a user of the programs expects beside them: their man pages, and the
# copyright file, changelog and README under share/doc. Then the Debian
# package and the tarball, which CPack makes from every install rule:
#   cd build/release && cpack -G DEB    (or -G TGZ)

# Debian already has an unrelated package named ring; this one is named for
# the program its users run. The doc folder must carry the package's name.
set(ring_package ring-demo)
set(ring_contact "the ring authors <ring@example.org>")
set(ring_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ring_package})
set(ring_packaging_dir ${PROJECT_BINARY_DIR}/packaging)

# Debian's copyright file in its machine-readable form, with LICENSE's
# holders and text, so that the two cannot drift apart.
function(ring_write_copyright output)
  set(license_file ${PROJECT_SOURCE_DIR}/LICENSE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${license_file})
  file(READ ${license_file} license)
  if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by its terms")
  endif()
  set(ring_copyright_holders "${CMAKE_MATCH_1}")
  # A DEP-5 text is indented by one space, with " ." for an empty line.
  string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " text "${text}")
  set(ring_license_text " ${text}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${output} @ONLY)
endfunction()

# Debian gzips man pages and changelogs at the highest level, with no name
# or time stamp inside, so that each compressed file depends on its text
# alone.
# Without gzip, as on Windows, the plain file is installed: man reads both.
find_program(RING_GZIP gzip)
function(ring_compressed source result)
  if(NOT RING_GZIP)
    set(${result} ${source} PARENT_SCOPE)
    return()
  endif()
  cmake_path(GET source FILENAME name)
  set(copy ${ring_packaging_dir}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${RING_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(${result} ${copy}.gz PARENT_SCOPE)
endfunction()

set(ring_man_pages)
foreach(program IN ITEMS ring-demo ring-removal-demo)
  if(TARGET ${program})
    ring_compressed(${PROJECT_SOURCE_DIR}/man/${program}.1 page)
    list(APPEND ring_man_pages ${page})
  endif()
endforeach()
ring_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
ring_write_copyright(${ring_packaging_dir}/copyright)

add_custom_target(ring_docs ALL DEPENDS ${ring_man_pages} ${changelog})

install(FILES ${ring_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES
  ${ring_packaging_dir}/copyright
  ${changelog}
  ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${ring_doc_dir})

# CPack writes its configuration for the whole build: a project that adds
# this one as a subdirectory keeps its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME ${ring_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the ring authors")
set(CPACK_PACKAGE_CONTACT "${ring_contact}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "demonstration of a ring, a circular doubly linked list of integers")
set(CPACK_PACKAGE_DESCRIPTION [=[
ring-demo builds a ring of ten integer nodes, prints it following its next
links and then its prev links, asks for a step count, runs a step that hands
the ring back unchanged, reports on the node it got back, and prints the ring
again. ring-removal-demo removes the nodes one at a time, pausing after each.

The package also holds the small C++ library under both programs: its header
<ring/ring.h>, the static library, a CMake package for find_package(ring) and
a pkg-config file.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RING_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS
  ${PROJECT_SOURCE_DIR}/packaging/strip-sections.cmake
  ${PROJECT_SOURCE_DIR}/packaging/folder-modes.cmake)
# A plain cpack makes the tarball anywhere; the .deb, which needs Debian's
# tools, is asked for by name.
set(CPACK_GENERATOR TGZ)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Needs dpkg-shlibdeps, from dpkg-dev.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
get_target_property(ring_library_type ring TYPE)
if(ring_library_type STREQUAL "SHARED_LIBRARY")
  set(CPACK_RING_SHARED_LIBRARY ON)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-generator.cmake)

include(CPack)
