# wattmere_add_test(<name> SOURCES ... [LIBRARIES ...] [QML])
#
# A Qt Test executable registered with ctest. Tests run on the offscreen
# platform. QML: the test loads QML, so it links every QML module of the app
# and may include <wattmere/qml_plugins.h>.
function(wattmere_add_test name)
    cmake_parse_arguments(ARG "QML" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    if(ARG_QML)
        target_link_libraries(${name} PRIVATE wattmere_qml_plugins Qt6::QuickControls2)
    endif()
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF MACOSX_BUNDLE OFF)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;ASAN_OPTIONS=detect_leaks=0"
        TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
