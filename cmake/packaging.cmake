# What a user of the programs and the library expects beside them: their
# man pages, and in each package's share/doc folder the copyright file and
# the changelog. Then the source package, which dpkg-source makes with
# packaging/debian as its debian folder, the Debian packages, which
# dpkg-buildpackage builds from it, and the tarball, which CPack makes:
#   cmake --workflow --preset package   (the .dsc and the .debs, in build/package)
#   cd build/release && cpack           (the tarball)
set(ring_packaging_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ring_packaging_dir})
set(ring_debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
# The packages take their version from the changelog's first entry.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ring_debian_dir}/changelog)
file(STRINGS ${ring_debian_dir}/changelog ring_debian_entry LIMIT_COUNT 1)
if(NOT ring_debian_entry MATCHES "^ring-demo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins '${ring_debian_entry}', "
    "not with an entry for ring-demo ${PROJECT_VERSION}")
endif()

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
foreach(program IN ITEMS ring-demo ring-removal-demo ring-lab)
  if(TARGET ${program})
    ring_compressed(${PROJECT_SOURCE_DIR}/man/${program}.1 page)
    list(APPEND ring_man_pages ${page})
  endif()
endforeach()
ring_compressed(${PROJECT_SOURCE_DIR}/man/ring.3 ring_library_page)
ring_compressed(${ring_debian_dir}/changelog changelog)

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

# Each package has a share/doc folder of its own, named for it, as
# packaging/debian names the packages. The README there is for someone who
# has the files installed; the source tree's README is for someone who
# builds them.
set(ring_docs ${ring_debian_dir}/copyright ${changelog})
install(FILES ${ring_docs} ${PROJECT_SOURCE_DIR}/packaging/README
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libring-dev COMPONENT Development)
install(FILES ${ring_docs} ${PROJECT_SOURCE_DIR}/packaging/README
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ring-demo COMPONENT Programs)
get_target_property(ring_library_type ring TYPE)
if(ring_library_type STREQUAL "SHARED_LIBRARY")
  install(FILES ${ring_docs}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libring1 COMPONENT Runtime)
endif()

# CPack writes its configuration for the whole build, and the uninstall and
# ABI targets have plain names: a project that adds this one as a
# subdirectory keeps its own.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/abi.cmake)

# cmake --build DIR --target dsc: dpkg-source makes the source package of
# the commit checked out, with packaging/debian as its debian folder, in DIR;
# what is not committed is left out. git archive gives each file the
# commit's time and, with tar.umask, modes that no umask changes; tar and
# cp keep both. The target deb then builds the binary packages with
# dpkg-buildpackage in the tree the source package was made from, and
# leaves them in DIR beside the .changes and .buildinfo.
find_program(RING_GIT git)
find_program(RING_DPKG_SOURCE dpkg-source)
find_program(RING_DPKG_BUILDPACKAGE dpkg-buildpackage)
if(RING_GIT AND RING_DPKG_SOURCE AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  set(name ring-demo-${PROJECT_VERSION})
  set(tree ${PROJECT_BINARY_DIR}/${name})
  add_custom_target(dsc
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${tree}
      ${PROJECT_BINARY_DIR}/ring-demo_${PROJECT_VERSION}.dsc
      ${PROJECT_BINARY_DIR}/ring-demo_${PROJECT_VERSION}.tar.xz
    COMMAND ${RING_GIT} -C ${PROJECT_SOURCE_DIR} -c tar.umask=0022 archive
      --prefix=${name}/ --output=${tree}.tar HEAD
    COMMAND tar -x -p -f ${tree}.tar
    COMMAND ${CMAKE_COMMAND} -E rm ${tree}.tar
    COMMAND cp -R -p ${tree}/packaging/debian ${tree}/debian
    COMMAND ${RING_DPKG_SOURCE} -b ${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Building the source package of the commit checked out in ${PROJECT_BINARY_DIR}"
    VERBATIM)
  if(RING_DPKG_BUILDPACKAGE)
    add_custom_target(deb
      COMMAND ${RING_DPKG_BUILDPACKAGE} -us -uc -b
      WORKING_DIRECTORY ${tree}
      COMMENT "Building the Debian packages in ${tree}"
      VERBATIM)
    add_dependencies(deb dsc)
  endif()
endif()

set(CPACK_PACKAGE_NAME ring-demo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the ring authors")
set(CPACK_PACKAGE_CONTACT "the ring authors <ring@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
include(CPack)
