# What every Linux toolchain file here shares: Debian's cross compiler for
# ring_triple, its target libraries under /usr/${ring_triple}, and, for a CPU
# this one cannot run, qemu-user (ring_qemu) to run what it builds, ctest's
# tests and the programs they start alike.
set(CMAKE_SYSTEM_NAME Linux)
# GoogleTest enables C as well.
set(CMAKE_C_COMPILER ${ring_triple}-gcc)
set(CMAKE_CXX_COMPILER ${ring_triple}-g++)
# Packages are found under the roots alone, this target's and any the
# command line names (-DCMAKE_FIND_ROOT_PATH=PREFIX for a cross-built install).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ring_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(ring_qemu)
  find_program(RING_QEMU ${ring_qemu} REQUIRED)
  # -L: the target's dynamic loader and libraries, where Debian puts them.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RING_QEMU} -L /usr/${ring_triple})
endif()
