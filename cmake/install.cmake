# The package: the header, the library (static, or shared with its
# SONAME links), a CMake config with its version file, and a pkg-config
# file. With the default relative folders every path inside is relative to
# the installed prefix, so the tree still works after it is moved.
#
# Each file belongs to one of three components, which the Debian packages
# follow: Runtime (the shared library alone), Development (what building
# against it needs) and Programs (the two programs and their pages).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ring_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ring)

# INCLUDES DESTINATION puts the installed include folder on ring::ring.
install(TARGETS ring EXPORT ringTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
    NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ring COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT ringTargets NAMESPACE ring:: DESTINATION ${ring_cmake_dir}
  COMPONENT Development)

configure_package_config_file(cmake/ringConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ringConfig.cmake
  INSTALL_DESTINATION ${ring_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ringConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ringConfig.cmake
  ${PROJECT_BINARY_DIR}/ringConfigVersion.cmake
  DESTINATION ${ring_cmake_dir} COMPONENT Development)

# pkg-config finds the prefix from where ring.pc lies, except under /usr,
# the system's own prefix, which is named as it is. An absolute folder is
# kept as it stands; a relative one is joined to the prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ring_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ring_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" ring_pc_up "${ring_pc_up}")
  set(ring_pc_prefix "\${pcfiledir}/${ring_pc_up}")
endif()
foreach(kind IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(ring_pc_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(ring_pc_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
if(BUILD_SHARED_LIBS)
  set(ring_pc_cflags " -DRING_SHARED")
endif()
configure_file(cmake/ring.pc.in ${PROJECT_BINARY_DIR}/ring.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ring.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

if(RING_BUILD_DEMO)
  install(TARGETS ring-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Programs)
endif()
