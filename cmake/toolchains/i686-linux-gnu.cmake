# 32-bit x86 Linux. An x86-64 kernel runs it as it is, with the 32-bit
# libraries of libc6-i386 and lib32stdc++6, so there is no emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ring_triple i686-linux-gnu)
set(ring_qemu "")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
