# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads)
# against the Windows SDK unpacked into /opt/qt6-mingw and /opt/mingw-deps
# (scripts/windows.sh unpacks it; scripts/windows-sdk.sh rebuilds it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WATTMERE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WATTMERE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WATTMERE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WATTMERE_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${WATTMERE_MINGW_TRIPLE}-objdump)
set(CMAKE_STRIP ${WATTMERE_MINGW_TRIPLE}-strip)

set(WATTMERE_WINDOWS_QT_PREFIX /opt/qt6-mingw CACHE PATH "Qt for Windows")
set(WATTMERE_WINDOWS_DEPS_PREFIX /opt/mingw-deps CACHE PATH "The other libraries for Windows")

set(CMAKE_FIND_ROOT_PATH
    /usr/${WATTMERE_MINGW_TRIPLE}
    ${WATTMERE_WINDOWS_QT_PREFIX}
    ${WATTMERE_WINDOWS_DEPS_PREFIX})
set(CMAKE_PREFIX_PATH ${WATTMERE_WINDOWS_QT_PREFIX} ${WATTMERE_WINDOWS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, qmlcachegen, …) are the host's, from Debian's Qt.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Only the target's pkg-config files.
set(ENV{PKG_CONFIG_LIBDIR} "${WATTMERE_WINDOWS_DEPS_PREFIX}/lib/pkgconfig:/usr/${WATTMERE_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
