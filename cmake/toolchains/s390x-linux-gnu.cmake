# 64-bit big-endian IBM Z Linux, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ring_triple s390x-linux-gnu)
set(ring_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
