# WebAssembly with WASI: clang 14 with Debian's wasi-libc, libc++ and
# libc++abi for wasm32, linked by wasm-ld; ctest runs what it builds under
# Node's WASI (cmake/wasi-run.mjs).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake has no WASI platform of its own: cmake/Platform/WASI.cmake is ours.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)

set(ring_triple wasm32-wasi)
# GoogleTest enables C as well.
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${ring_triple})
set(CMAKE_CXX_COMPILER_TARGET ${ring_triple})
# wasm-ld reads an archive's index only as LLVM's tools write it.
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_STRIP llvm-strip-14 CACHE FILEPATH "")

# A sysroot of the target's two folders alone, so that nothing of the host's
# /usr/include or its C++ library is found first. It is made in the build
# tree; the try_compile projects share the top one's.
if(NOT RING_WASI_SYSROOT)
  set(RING_WASI_SYSROOT ${CMAKE_BINARY_DIR}/wasi-sysroot)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RING_WASI_SYSROOT)
foreach(dir IN ITEMS include lib)
  if(NOT EXISTS ${RING_WASI_SYSROOT}/${dir}/${ring_triple})
    file(MAKE_DIRECTORY ${RING_WASI_SYSROOT}/${dir})
    file(CREATE_LINK /usr/${dir}/${ring_triple}
      ${RING_WASI_SYSROOT}/${dir}/${ring_triple} SYMBOLIC)
  endif()
endforeach()
set(CMAKE_SYSROOT ${RING_WASI_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's libc++abi for wasm32 has no exception support, and clang would
# otherwise compile a catch that never runs.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)

find_program(RING_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RING_NODE}
  --disable-warning=ExperimentalWarning ${CMAKE_CURRENT_LIST_DIR}/../wasi-run.mjs)
