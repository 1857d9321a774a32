# Run right after project(ring) by the package preset, before any target is
# made: every target of the build gets the compiler and linker flags Debian
# builds its packages with, as dpkg-buildflags gives them with every
# hardening feature asked for.
#
# Stack-clash protection and CET (-fcf-protection) are in that set from
# dpkg 1.22 on; an older dpkg-buildflags lacks them, and they are added.
# The file prefix maps make the compiled files the same from any source or
# build folder.
find_program(RING_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT RING_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "The package build takes its flags from "
    "dpkg-buildflags, which is missing: apt-get install dpkg-dev")
endif()

function(ring_debian_flags kind result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${RING_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # dpkg-buildflags maps the folder it was run in; ours are mapped below.
  list(FILTER flags EXCLUDE REGEX "^-ffile-prefix-map=")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

ring_debian_flags(CPPFLAGS ring_cppflags)
ring_debian_flags(CXXFLAGS ring_cxxflags)
ring_debian_flags(LDFLAGS ring_ldflags)
set(ring_added -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  list(APPEND ring_added -fcf-protection)
endif()
foreach(flag IN LISTS ring_added)
  if(NOT flag IN_LIST ring_cxxflags)
    list(APPEND ring_cxxflags ${flag})
  endif()
endforeach()
# The build folder is mapped after the source folder, which it may lie in:
# the last map that matches a path is the one used.
list(APPEND ring_cxxflags
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

add_compile_options(${ring_cppflags} ${ring_cxxflags})
add_link_options(${ring_ldflags})
list(JOIN ring_cppflags " " ring_shown_cpp)
list(JOIN ring_cxxflags " " ring_shown_cxx)
list(JOIN ring_ldflags " " ring_shown_ld)
message(STATUS "Debian's build flags: ${ring_shown_cpp} ${ring_shown_cxx}; "
  "linker: ${ring_shown_ld}")
