# Deploys a MinGW build of the application next to its executable, the way
# windeployqt would (which Debian's Qt has not): run at install time by
# cmake/Packaging.cmake with
#
#   WATTMERE_DEPLOY_BINDIR   folder of the installed wattmere.exe
#   WATTMERE_DEPLOY_QT       the Windows Qt prefix (bin/, plugins/, qml/)
#   WATTMERE_DEPLOY_DLL_DIRS folders to look for DLLs in (Qt, the libraries, the compiler's runtime)
#   WATTMERE_DEPLOY_QML_ROOTS our QML folders, scanned for the modules they import
#   WATTMERE_DEPLOY_SCANNER  qmlimportscanner (the host's)
#   WATTMERE_DEPLOY_OBJDUMP  the target's objdump
#   WATTMERE_DEPLOY_STRIP    the target's strip ("" keeps symbols)
#
# It copies the Qt plugins the app needs (the Windows platform, Schannel TLS,
# image formats), the QML modules that our QML imports (Qt's other styles
# left out: the app uses Material, with Basic as its fallback), then every DLL
# that any of these or the executable loads, found by reading their import
# tables (CMake's file(GET_RUNTIME_DEPENDENCIES) cannot when cross-compiling),
# and writes a qt.conf: this Qt is not relocatable, so it must be told where
# its plugins and QML modules are.

cmake_policy(VERSION 3.25)

set(bindir "${WATTMERE_DEPLOY_BINDIR}")
set(qt "${WATTMERE_DEPLOY_QT}")
set(deployed)

function(deploy_file source destination)
    file(COPY "${source}" DESTINATION "${destination}")
    get_filename_component(name "${source}" NAME)
    set(copied "${destination}/${name}")
    if(WATTMERE_DEPLOY_STRIP AND name MATCHES "\\.(dll|DLL|exe)$")
        execute_process(COMMAND "${WATTMERE_DEPLOY_STRIP}" --strip-unneeded "${copied}" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "could not strip ${copied}")
        endif()
    endif()
    set(deployed ${deployed} "${copied}" PARENT_SCOPE)
endfunction()

# --- Qt plugins ---------------------------------------------------------------
foreach(plugin platforms/qwindows.dll tls/qschannelbackend.dll tls/qcertonlybackend.dll
               imageformats/qico.dll imageformats/qjpeg.dll imageformats/qgif.dll)
    if(NOT EXISTS "${qt}/plugins/${plugin}")
        message(FATAL_ERROR "Qt plugin ${qt}/plugins/${plugin} is missing")
    endif()
    get_filename_component(folder "${plugin}" DIRECTORY)
    deploy_file("${qt}/plugins/${plugin}" "${bindir}/plugins/${folder}")
endforeach()

# --- QML modules ----------------------------------------------------------------
set(scan_args)
foreach(root IN LISTS WATTMERE_DEPLOY_QML_ROOTS)
    list(APPEND scan_args -rootPath "${root}")
endforeach()
execute_process(COMMAND "${WATTMERE_DEPLOY_SCANNER}" ${scan_args} -importPath "${qt}/qml"
                OUTPUT_VARIABLE scanned RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qmlimportscanner failed: ${result}")
endif()
string(JSON count LENGTH "${scanned}")
math(EXPR last "${count} - 1")
set(modules)
foreach(i RANGE ${last})
    string(JSON path ERROR_VARIABLE no_path GET "${scanned}" ${i} path)
    if(no_path OR NOT path)
        continue() # our own modules: compiled into the executable
    endif()
    list(APPEND modules "${path}")
endforeach()
# Loaded at run time rather than imported by name: the file dialog's own
# implementation (where the platform offers no native dialog) and the folder
# model it lists folders with.
list(APPEND modules "${qt}/qml/QtQuick/Dialogs/quickimpl" "${qt}/qml/Qt/labs/folderlistmodel")
list(REMOVE_DUPLICATES modules)
foreach(path IN LISTS modules)
    file(RELATIVE_PATH relative "${qt}/qml" "${path}")
    if(relative MATCHES "^QtQuick/Controls/(Fusion|Imagine|Universal|Windows|macOS|iOS)(/|$)"
       OR relative MATCHES "^QtQuick/NativeStyle")
        continue()
    endif()
    # The module's own files; its submodules are listed on their own.
    file(GLOB entries LIST_DIRECTORIES false "${path}/*")
    foreach(entry IN LISTS entries)
        deploy_file("${entry}" "${bindir}/qml/${relative}")
    endforeach()
endforeach()

# --- DLLs: the closure of every import table ---------------------------------------
set(queue "${bindir}/wattmere.exe")
foreach(file IN LISTS deployed)
    if(file MATCHES "\\.dll$")
        list(APPEND queue "${file}")
    endif()
endforeach()
set(seen)
while(queue)
    list(POP_FRONT queue binary)
    execute_process(COMMAND "${WATTMERE_DEPLOY_OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "objdump could not read ${binary}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
    foreach(line IN LISTS names)
        string(REGEX REPLACE "^DLL Name: " "" name "${line}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" key)
        if(key IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${key}")
        set(found)
        foreach(dir IN LISTS WATTMERE_DEPLOY_DLL_DIRS)
            if(EXISTS "${dir}/${name}")
                set(found "${dir}/${name}")
                break()
            endif()
        endforeach()
        if(NOT found)
            continue() # a system DLL (kernel32, user32, ws2_32, d3d11, …)
        endif()
        deploy_file("${found}" "${bindir}")
        list(APPEND queue "${bindir}/${name}")
    endforeach()
endwhile()

# --- qt.conf ------------------------------------------------------------------------
file(WRITE "${bindir}/qt.conf" "[Paths]\nPrefix = .\nPlugins = plugins\nQmlImports = qml\n")
list(LENGTH deployed n)
message(STATUS "Deployed ${n} files of the Qt runtime and libraries next to wattmere.exe")
