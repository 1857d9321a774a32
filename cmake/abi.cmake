# The ABI of the shared library, kept. abi/libring.so.N.abi is its baseline,
# written by libabigail's abidw from a build with debug information (the
# package preset's); abi-check compares the library just built with it, and
# fails on a change that breaks programs linked against the baseline. A
# change that needs one bumps the soname, and the new soname gets a
# baseline of its own:
#   cmake --build build/package --target abi-baseline    (writes abi/)
#   cmake --build build/package --target abi-check
# Only what the library exports is compared, and abi/libring.suppr narrows
# that to namespace ringlib; the Debian build's dpkg-gensymbols holds every
# export, whatever its name, to the symbols file.
# The header's inline namespace names the ABI version, and the soname
# changes with it: one without the other would keep a broken ABI's names,
# or give a new soname the old ones.
file(STRINGS ${PROJECT_SOURCE_DIR}/ring/include/ring/ring.h ring_abi_namespace
  REGEX "^inline namespace v[0-9]+ {$")
if(NOT ring_abi_namespace STREQUAL "inline namespace v${PROJECT_VERSION_MAJOR} {")
  message(FATAL_ERROR "ring/ring.h declares '${ring_abi_namespace}', and the "
    "soname is libring.so.${PROJECT_VERSION_MAJOR}: the header's inline "
    "namespace is to be v${PROJECT_VERSION_MAJOR}")
endif()

get_target_property(ring_abi_type ring TYPE)
if(NOT ring_abi_type STREQUAL "SHARED_LIBRARY")
  return()
endif()
find_program(RING_ABIDW abidw)
find_program(RING_ABIDIFF abidiff)
if(NOT RING_ABIDW OR NOT RING_ABIDIFF)
  message(STATUS "abidw or abidiff is missing: no abi-baseline or abi-check "
    "target (apt-get install abigail-tools)")
  return()
endif()

set(ring_abi_baseline
  ${PROJECT_SOURCE_DIR}/abi/libring.so.${PROJECT_VERSION_MAJOR}.abi)
set(ring_abi_suppressions ${PROJECT_SOURCE_DIR}/abi/libring.suppr)
add_custom_target(abi-baseline
  COMMAND ${RING_ABIDW} --exported-interfaces-only
    --suppressions ${ring_abi_suppressions}
    --no-show-locs --no-corpus-path --no-comp-dir-path
    --out-file ${ring_abi_baseline} $<TARGET_FILE:ring>
  DEPENDS ring
  COMMENT "Writing the ABI baseline abi/libring.so.${PROJECT_VERSION_MAJOR}.abi"
  VERBATIM)
add_custom_target(abi-check
  COMMAND ${CMAKE_COMMAND} -DABIDIFF=${RING_ABIDIFF} -DBASELINE=${ring_abi_baseline}
    -DSUPPRESSIONS=${ring_abi_suppressions} -DSOVERSION=${PROJECT_VERSION_MAJOR}
    -DLIBRARY=$<TARGET_FILE:ring>
    -P ${PROJECT_SOURCE_DIR}/packaging/abi-check.cmake
  DEPENDS ring
  COMMENT "Comparing libring's ABI with its baseline"
  VERBATIM)
