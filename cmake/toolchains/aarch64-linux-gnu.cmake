# 64-bit Arm Linux, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ring_triple aarch64-linux-gnu)
set(ring_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
