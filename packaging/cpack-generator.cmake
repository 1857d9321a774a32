# Read by CPack before each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_RING_SHARED_LIBRARY)
  message(WARNING "This build's libring is a shared library. Debian wants "
    "that in a package of its own, named for its soname, which is not made "
    "here: lintian reports errors on this .deb. The Debian package is meant "
    "to be made from a static build, such as the release preset's.")
endif()
