# wattmere_add_qml_module(<target> URI <uri> [QML_FILES ...] [SOURCES ...]
#                         [RESOURCES ...] [LIBRARIES ...])
#
# Creates a static library <target> backing the QML module <uri>, with a static
# plugin <target>plugin. Its qmldir names as dependencies QtQuick and the QML
# modules among LIBRARIES: the C++ types of a module derive from and hold
# types of those (a chart item is a QQuickPaintedItem, a screen's state has
# properties of chart types), and qmllint reads them only through the
# dependencies. Every module made this way is linked into
# the interface target `wattmere_qml_plugins` and imported by the generated
# header <wattmere/qml_plugins.h>, which executables include once.
function(wattmere_add_qml_module target)
    cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;RESOURCES;LIBRARIES" ${ARGN})
    if(NOT TARGET ${target})
        qt_add_library(${target} STATIC)
    endif()
    string(REPLACE "." "_" class_stem "${ARG_URI}")
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    set(extra)
    if(ARG_QML_FILES)
        list(APPEND extra QML_FILES ${ARG_QML_FILES})
    endif()
    if(ARG_SOURCES)
        list(APPEND extra SOURCES ${ARG_SOURCES})
    endif()
    if(ARG_RESOURCES)
        list(APPEND extra RESOURCES ${ARG_RESOURCES})
    endif()
    set(dependencies QtQuick)
    foreach(library IN LISTS ARG_LIBRARIES)
        if(TARGET ${library})
            get_target_property(library_uri ${library} QT_QML_MODULE_URI)
            if(library_uri)
                list(APPEND dependencies ${library_uri})
            endif()
        endif()
    endforeach()
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
        PLUGIN_TARGET ${target}plugin
        CLASS_NAME ${class_stem}Plugin
        # QtQuick (every module's C++ types use its value types, color,
        # font…, and the chart items derive from its QQuickPaintedItem) and
        # the linked QML modules: declared, so that qmllint and the QML
        # compiler know them.
        DEPENDENCIES ${dependencies}
        ${extra})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick ${ARG_LIBRARIES})
    set_property(GLOBAL APPEND PROPERTY WATTMERE_QML_PLUGIN_CLASSES "${class_stem}Plugin")
    target_link_libraries(wattmere_qml_plugins INTERFACE ${target}plugin)
endfunction()

# Called once at the end of the top-level CMakeLists.txt.
function(wattmere_generate_qml_plugin_header)
    get_property(classes GLOBAL PROPERTY WATTMERE_QML_PLUGIN_CLASSES)
    set(body "#pragma once\n\n// Generated: imports every static QML module of the application.\n#include <QtQml/qqmlextensionplugin.h>\n\n")
    foreach(cls IN LISTS classes)
        string(APPEND body "Q_IMPORT_QML_PLUGIN(${cls})\n")
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/wattmere/qml_plugins.h CONTENT "${body}")
endfunction()
