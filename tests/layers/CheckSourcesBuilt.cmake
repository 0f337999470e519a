# Fails when a .cpp file under one of ROOTS is part of no target of the build
# described in BUILT_FILE. The fuzz targets have a build of their own, so
# FUZZ_ROOT is left out.
cmake_policy(SET CMP0057 NEW)  # IN_LIST
include(${BUILT_FILE})
set(unbuilt "")
foreach(root IN LISTS ROOTS)
  file(GLOB_RECURSE sources ${root}/*.cpp)
  foreach(source IN LISTS sources)
    cmake_path(IS_PREFIX FUZZ_ROOT ${source} NORMALIZE in_fuzz)
    if(in_fuzz)
      continue()
    endif()
    if(NOT source IN_LIST BUILT_SOURCES)
      list(APPEND unbuilt ${source})
    endif()
  endforeach()
endforeach()
if(unbuilt)
  list(JOIN unbuilt "\n  " listed)
  message(FATAL_ERROR "source files no target builds (add them to their CMakeLists):\n  ${listed}")
endif()
