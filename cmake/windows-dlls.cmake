# Windows looks for a program's DLLs beside it, and nobody should have to set
# a path to run ours. So the build puts every program and DLL into one
# folder, bin/, as the install does (GoogleTest puts its own DLLs there too),
# and MinGW-w64's runtime DLLs go beside them in both.
#
# The runtime is linked as DLLs, not statically: the library's interface is
# std::cout and std::cin, and a libring.dll with its own static copy of
# libstdc++ would print to a std::cout of its own, not to the program's.
include(GNUInstallDirs)

if(NOT DEFINED CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()

if(MINGW)
  set(ring_mingw_runtime "")
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The compiler echoes a name it cannot find.
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} finds no ${dll}, which "
        "the programs need beside them")
    endif()
    file(REAL_PATH "${found}" found)
    list(APPEND ring_mingw_runtime "${found}")
  endforeach()
  file(COPY ${ring_mingw_runtime} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  if(RING_INSTALL)
    install(FILES ${ring_mingw_runtime} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endif()
