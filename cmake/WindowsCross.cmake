# A Windows build cross-compiled on Linux (preset windows-cross): its programs
# run under Wine through the wrapper made here, which ctest uses for every test
# (CMAKE_CROSSCOMPILING_EMULATOR), with the DLLs of the SDK and of the compiler
# found where they lie.

# The compiler's own runtime DLLs (libstdc++, libgcc, winpthread).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE wattmere_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE wattmere_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(wattmere_libstdcxx_dir "${wattmere_libstdcxx}" DIRECTORY)
get_filename_component(wattmere_winpthread_dir "${wattmere_winpthread}" DIRECTORY)
set(WATTMERE_MINGW_RUNTIME_DIRS "${wattmere_libstdcxx_dir}" "${wattmere_winpthread_dir}")
list(REMOVE_DUPLICATES WATTMERE_MINGW_RUNTIME_DIRS)

set(WATTMERE_WINDOWS_DLL_DIRS
    "${WATTMERE_WINDOWS_QT_PREFIX}/bin" "${WATTMERE_WINDOWS_DEPS_PREFIX}/bin" ${WATTMERE_MINGW_RUNTIME_DIRS})

set(wattmere_wine_dirs)
foreach(dir IN LISTS WATTMERE_WINDOWS_DLL_DIRS)
    cmake_path(NORMAL_PATH dir)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(APPEND wattmere_wine_dirs "${dir}")
endforeach()
list(JOIN wattmere_wine_dirs ";" WATTMERE_WINE_PATH)

set(WATTMERE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine/prefix")
set(WATTMERE_WINE_HOME "${CMAKE_BINARY_DIR}/wine/home")
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
