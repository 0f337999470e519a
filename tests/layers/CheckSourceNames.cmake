# Fails when a source file under SOURCE_ROOT is named by a number (Foo2.cpp,
# Foo3.h): a file is named by what it holds, so the next reader finds the
# hiding code in a file called that, not in the second of three.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_ROOT} ${SOURCE_ROOT}/*)
set(numbered "")
foreach(source IN LISTS sources)
  cmake_path(GET source STEM LAST_ONLY stem)
  if(stem MATCHES "[0-9]$")
    list(APPEND numbered ${source})
  endif()
endforeach()
if(numbered)
  list(JOIN numbered "\n  " listed)
  message(FATAL_ERROR "source files named by a number rather than by what they hold:\n  ${listed}")
endif()
