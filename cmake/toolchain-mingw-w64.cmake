# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which std::thread and Qt need). Used both for the Qt cross-build and for
# the project itself: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
# -DQT_HOST_PATH=/usr (the host Qt runs moc, uic and rcc).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MIRTEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIRTEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIRTEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MIRTEX_MINGW_TRIPLE}-windres)

# The Qt cross-build lives outside every build tree (scripts/build-windows.sh).
set(MIRTEX_QT_MINGW_DIR /var/cache/mirtex/qt-6.4.2-mingw CACHE PATH
    "Qt 6 built for mingw-w64")

# Libraries, headers and CMake packages come from the mingw sysroot and the
# Qt cross-build only; programs (moc, rcc, the host Qt's tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MIRTEX_MINGW_TRIPLE} ${MIRTEX_QT_MINGW_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's host Qt keeps its CMake packages under the multiarch directory.
if(NOT QT_HOST_PATH_CMAKE_DIR AND EXISTS /usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH
      "CMake packages of the host Qt")
endif()

# pkg-config sees the mingw sysroot only, never the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${MIRTEX_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under Wine (scripts/test-windows.sh).
find_program(MIRTEX_WINE wine)
if(MIRTEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MIRTEX_WINE})
endif()
