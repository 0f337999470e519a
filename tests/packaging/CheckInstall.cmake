# Installs the build into a scratch prefix and checks that a desktop finds the
# program there: the executable, its desktop entry naming it and its icon, and
# the icon itself at the size of the folder it lies in.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/veilnest share/applications/veilnest.desktop share/icons/hicolor/256x256/apps/veilnest.png)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/veilnest.desktop" entry)
list(GET entry 0 group)
if(NOT group STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "the desktop file must open with its [Desktop Entry] group")
endif()
foreach(line "Type=Application" "Exec=veilnest" "Icon=veilnest" "Name=Veilnest")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()

# A PNG's width and height are the big-endian words at bytes 16 and 20.
file(READ "${PREFIX}/share/icons/hicolor/256x256/apps/veilnest.png" head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000010000000100")
  message(FATAL_ERROR "the icon is not a 256x256 PNG (${head})")
endif()
file(REMOVE_RECURSE "${PREFIX}")
