# What a user of the programs and the library expects beside them: their
# man pages, and in each package's share/doc folder the copyright file and
# the changelog. Then the Debian packages and the tarball, which CPack makes
# from the install rules:
#   cmake --workflow --preset package    (the .debs, in build/package)
#   cd build/release && cpack            (the tarball)

# Debian splits a library this way: the shared library alone, in a package
# named for its soname, so that two sonames can be installed side by side;
# what building against it needs; and the programs. Debian already has an
# unrelated package named ring, so the programs' package is named for the
# program its users run.
set(ring_runtime_package libring${PROJECT_VERSION_MAJOR})
set(ring_development_package libring-dev)
set(ring_programs_package ring-demo)
set(ring_contact "the ring authors <ring@example.org>")
set(ring_packaging_dir ${PROJECT_BINARY_DIR}/packaging)
get_target_property(ring_library_type ring TYPE)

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
ring_compressed(${PROJECT_SOURCE_DIR}/man/ring.3 ring_library_page)
ring_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
ring_write_copyright(${ring_packaging_dir}/copyright)

add_custom_target(ring_docs ALL DEPENDS ${ring_man_pages} ${ring_library_page} ${changelog})

install(FILES ${ring_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT Programs)
# One page tells of the ring and all three functions; each function's name
# is a link to it, as man finds a page by the name it is asked for.
cmake_path(GET ring_library_page FILENAME ring_library_page_name)
string(REPLACE "ring.3" "" ring_page_suffix "${ring_library_page_name}")
set(ring_function_pages)
foreach(function IN ITEMS printRingForward printRingReverse deleteNode)
  set(link ${ring_packaging_dir}/${function}.3${ring_page_suffix})
  file(CREATE_LINK ${ring_library_page_name} ${link} SYMBOLIC)
  list(APPEND ring_function_pages ${link})
endforeach()
install(FILES ${ring_library_page} ${ring_function_pages}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT Development)

# Each package has a share/doc folder of its own, named for it. The README
# there is for someone who has the files installed; the source tree's
# README is for someone who builds them.
set(ring_doc_packages ${ring_development_package} ${ring_programs_package})
if(ring_library_type STREQUAL "SHARED_LIBRARY")
  list(APPEND ring_doc_packages ${ring_runtime_package})
endif()
foreach(package IN LISTS ring_doc_packages)
  if(package STREQUAL ring_runtime_package)
    set(component Runtime)
    set(readme)
  elseif(package STREQUAL ring_development_package)
    set(component Development)
    set(readme ${PROJECT_SOURCE_DIR}/packaging/README)
  else()
    set(component Programs)
    set(readme ${PROJECT_SOURCE_DIR}/packaging/README)
  endif()
  install(FILES ${ring_packaging_dir}/copyright ${changelog} ${readme}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# CPack writes its configuration for the whole build, and the uninstall and
# ABI targets have plain names: a project that adds this one as a
# subdirectory keeps its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/abi.cmake)

set(CPACK_PACKAGE_NAME ${ring_programs_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the ring authors")
set(CPACK_PACKAGE_CONTACT "${ring_contact}")
# Each package's own description begins with its summary line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RING_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS
  ${PROJECT_SOURCE_DIR}/packaging/strip-sections.cmake
  ${PROJECT_SOURCE_DIR}/packaging/folder-modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/repack.cmake)
# A plain cpack makes the tarball anywhere; the .debs, which need Debian's
# tools and a shared build for /usr, are made by the package preset.
set(CPACK_GENERATOR TGZ)

# One .deb for each component; the tarball holds them all.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Programs)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${ring_programs_package})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Needs dpkg-shlibdeps, from dpkg-dev. It runs in each package's staging
# folder, and finds the library the programs need in the one beside it;
# that the programs need libring1 is said below, as the library is not yet
# installed for dpkg-shlibdeps to read its symbols file.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ../Runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ring_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION [=[
ring library: a ring of integer nodes, printed both ways
libring is a small C++ library for a ring, a circular doubly linked list of
heap-allocated integer nodes: it prints a ring following its next links or
its prev links, and removes one node from it.

This package holds the shared library.]=])
# The symbols file tells dpkg-shlibdeps which version of libring1 a program
# needs; ldconfig's trigger makes the new library known to the loader.
set(ring_symbols ${PROJECT_SOURCE_DIR}/packaging/libring${PROJECT_VERSION_MAJOR}.symbols)
configure_file(${ring_symbols} ${ring_packaging_dir}/control/symbols COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/triggers
  ${ring_packaging_dir}/control/triggers COPYONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${ring_packaging_dir}/control/symbols ${ring_packaging_dir}/control/triggers)
# Only a package with a shared library in it gets a shlibs file.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")


set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ring_development_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Its link and CMake files name this very build of the library.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "${ring_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION [=[
ring library: development files
libring is a small C++ library for a ring, a circular doubly linked list of
heap-allocated integer nodes: it prints a ring following its next links or
its prev links, and removes one node from it.

This package holds the header <ring/ring.h>, the link to the shared
library, a CMake package for find_package(ring), the pkg-config file ring.pc
and the manual page ring(3).]=])

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${ring_programs_package})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION misc)
# The symbols file's oldest version of any function the programs call.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
  "${ring_runtime_package} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION [=[
demonstration of a ring, a circular doubly linked list of integers
ring-demo builds a ring of ten integer nodes, prints it following its next
links and then its prev links, asks for a step count, runs a step that hands
the ring back unchanged, reports on the node it got back, and prints the ring
again. ring-removal-demo removes the nodes one at a time, pausing after each.]=])

# Read by cpack, which runs apart from this configure.
set(CPACK_RING_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_RING_LIBRARY_TYPE ${ring_library_type})
set(CPACK_RING_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_RING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-generator.cmake)

include(CPack)
