# Installation layout and packages.
#
#   cmake --install <build>             the application binary (bin/) and, on
#                                       Linux, its desktop entry and icons
#                                       (share/)
#   cmake --workflow --preset deb       build/release/wattmere_<version>_amd64.deb
#   cmake --workflow --preset windows   build/windows/<release key>-setup.exe
#
# Only the application is installed: its QML modules are static plugins whose
# QML files, images and icon font are compiled into the binary, so nothing
# else of the project is needed at run time. Qt's own QML modules come from
# the system (Debian) or are deployed next to the binary (Windows).

include(GNUInstallDirs)

set(WATTMERE_HOMEPAGE "https://www.corvane.invalid/wattmere" CACHE STRING "Home page named by the packages")

# `install` and cpack only install what has been built; they never start a
# build of everything (tests, simulator). The workflow presets build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(WATTMERE_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}/../packaging")
cmake_path(NORMAL_PATH WATTMERE_PACKAGING_DIR)

# ---------------------------------------------------------------------------
# Desktop integration (freedesktop.org)
# ---------------------------------------------------------------------------
if(UNIX AND NOT APPLE)
    install(FILES "${WATTMERE_PACKAGING_DIR}/linux/wattmere.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    # PNGs rendered once from assets/images/hald_Logo.svg, plus the SVG itself.
    install(DIRECTORY "${WATTMERE_PACKAGING_DIR}/icons/hicolor"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons"
            FILES_MATCHING PATTERN "wattmere.png" PATTERN "wattmere.svg")
    # What software centres list (AppStream).
    install(FILES "${WATTMERE_PACKAGING_DIR}/linux/invalid.corvane.Wattmere.metainfo.xml"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    # The terms of the program and of the fonts compiled into it, and the
    # changelog, as Debian keeps them.
    install(FILES "${WATTMERE_PACKAGING_DIR}/linux/copyright"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/wattmere")
    find_program(WATTMERE_GZIP gzip REQUIRED)
    set(wattmere_changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
    add_custom_command(OUTPUT "${wattmere_changelog}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
        COMMAND "${WATTMERE_GZIP}" -9n -c "${WATTMERE_PACKAGING_DIR}/linux/changelog" > "${wattmere_changelog}"
        DEPENDS "${WATTMERE_PACKAGING_DIR}/linux/changelog"
        VERBATIM)
    # The manual page, made from --help and --version (which need no display).
    find_program(WATTMERE_HELP2MAN help2man REQUIRED)
    set(wattmere_manpage "${CMAKE_BINARY_DIR}/packaging/wattmere.1.gz")
    add_custom_command(OUTPUT "${wattmere_manpage}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                "${WATTMERE_HELP2MAN}" --no-info --section=1
                "--name=monitor of the Great Britain electricity system"
                --output=${CMAKE_BINARY_DIR}/packaging/wattmere.1 $<TARGET_FILE:wattmere>
        COMMAND "${WATTMERE_GZIP}" -9nf "${CMAKE_BINARY_DIR}/packaging/wattmere.1"
        DEPENDS wattmere
        VERBATIM)
    add_custom_target(wattmere_package_docs ALL DEPENDS "${wattmere_changelog}" "${wattmere_manpage}")
    install(FILES "${wattmere_changelog}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/wattmere")
    install(FILES "${wattmere_manpage}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    # Stripped as Debian strips: symbols, and the compiler's notes.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wattmere\"
                            RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR \"could not strip the notes of wattmere\")
            endif()
        endif()")
endif()

# ---------------------------------------------------------------------------
# Windows: Qt runtime and the other DLLs next to wattmere.exe
# ---------------------------------------------------------------------------
if(WIN32 AND MSVC)
    # Libraries the binary links (QCoro, simdjson, libsodium, Qt) found in the
    # prefixes it was built against; windeployqt below adds Qt's plugins and
    # QML modules.
    set(wattmere_dll_dirs)
    file(TO_CMAKE_PATH "$ENV{CMAKE_PREFIX_PATH}" wattmere_env_prefixes)
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH wattmere_env_prefixes)
        list(APPEND wattmere_dll_dirs "${prefix}/bin")
    endforeach()
    if(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
        list(APPEND wattmere_dll_dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin")
    endif()
    if(DEFINED QT6_INSTALL_PREFIX)
        list(APPEND wattmere_dll_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
    endif()
    install(RUNTIME_DEPENDENCY_SET wattmere_runtime_dependencies
            PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
            POST_EXCLUDE_REGEXES ".*[/\\\\][Ss]ystem32[/\\\\].*"
            DIRECTORIES ${wattmere_dll_dirs}
            DESTINATION "${CMAKE_INSTALL_BINDIR}")

    # The Visual C++ runtime.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${CMAKE_INSTALL_BINDIR}")
    include(InstallRequiredSystemLibraries)

    if(TARGET Qt6::windeployqt)
        set(wattmere_windeployqt "$<TARGET_FILE:Qt6::windeployqt>")
    else()
        find_program(WATTMERE_WINDEPLOYQT windeployqt
                     HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
        set(wattmere_windeployqt "${WATTMERE_WINDEPLOYQT}")
    endif()
    # --qmldir: the QML imports to deploy are found by scanning our QML files.
    install(CODE "
        set(exe \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wattmere.exe\")
        execute_process(
            COMMAND \"${wattmere_windeployqt}\"
                --qmldir \"${CMAKE_SOURCE_DIR}/src\"
                --qmldir \"${CMAKE_SOURCE_DIR}/corvane_design\"
                --qmldir \"${CMAKE_SOURCE_DIR}/corvane_update_checker\"
                --no-translations --no-opengl-sw --no-compiler-runtime
                \"\${exe}\"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR \"windeployqt failed for \${exe}: \${result}\")
        endif()")
endif()

# A MinGW build (cross-compiled on Linux: preset windows-release): the DLL
# closure, plugins, QML modules and qt.conf, by cmake/windows/deploy.cmake.
if(WIN32 AND NOT MSVC)
    find_program(WATTMERE_QMLIMPORTSCANNER qmlimportscanner
                 HINTS "${QT_HOST_PATH}/lib/qt6/libexec" "${QT_HOST_PATH}/libexec" REQUIRED)
    set(wattmere_deploy_strip "")
    if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_STRIP)
        set(wattmere_deploy_strip "${CMAKE_STRIP}")
    endif()
    set(wattmere_qml_roots "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/corvane_design"
        "${CMAKE_SOURCE_DIR}/corvane_update_checker")
    set(wattmere_deploy_dir "${CMAKE_CURRENT_LIST_DIR}/windows")
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/deploy-windows.cmake" @ONLY CONTENT [=[
set(WATTMERE_DEPLOY_BINDIR "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@")
set(WATTMERE_DEPLOY_QT "@WATTMERE_WINDOWS_QT_PREFIX@")
set(WATTMERE_DEPLOY_DLL_DIRS "@WATTMERE_WINDOWS_DLL_DIRS@")
set(WATTMERE_DEPLOY_QML_ROOTS "@wattmere_qml_roots@")
set(WATTMERE_DEPLOY_SCANNER "@WATTMERE_QMLIMPORTSCANNER@")
set(WATTMERE_DEPLOY_OBJDUMP "@CMAKE_OBJDUMP@")
set(WATTMERE_DEPLOY_STRIP "@wattmere_deploy_strip@")
include("@wattmere_deploy_dir@/deploy.cmake")
]=])
    install(SCRIPT "${CMAKE_BINARY_DIR}/deploy-windows.cmake")

    # The terms of every part it includes: an overview, the Debian copyright
    # file of each (the Windows SDK is built from those packages' sources) and
    # the licence texts they refer to.
    install(FILES "${WATTMERE_PACKAGING_DIR}/windows/THIRD-PARTY.txt" DESTINATION .)
    set(wattmere_licence_files
        "qt-base.txt=/usr/share/doc/libqt6core6/copyright"
        "qt-declarative.txt=/usr/share/doc/libqt6qml6/copyright"
        "qcoro.txt=/usr/share/doc/libqcoro6core0/copyright"
        "simdjson.txt=/usr/share/doc/libsimdjson14/copyright"
        "libsodium.txt=/usr/share/doc/libsodium23/copyright"
        "dejavu-fonts.txt=/usr/share/doc/fonts-dejavu-core/copyright"
        "material-icons.txt=/usr/share/doc/fonts-material-design-icons-iconfont/copyright"
        "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
        "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-common/copyright"
        "LGPL-3=/usr/share/common-licenses/LGPL-3"
        "GPL-3=/usr/share/common-licenses/GPL-3"
        "GPL-2=/usr/share/common-licenses/GPL-2"
        "Apache-2.0=/usr/share/common-licenses/Apache-2.0")
    foreach(entry IN LISTS wattmere_licence_files)
        string(REPLACE "=" ";" entry "${entry}")
        list(GET entry 0 name)
        list(GET entry 1 source)
        if(NOT EXISTS "${source}")
            message(FATAL_ERROR "${source} is missing: the installer must carry the terms it names (scripts/windows.sh installs the packages)")
        endif()
        install(FILES "${source}" DESTINATION licenses RENAME "${name}")
    endforeach()
    # Debian's NSIS makes 32-bit installer stubs by default: ask for the
    # 64-bit one (the app is 64-bit only, and so is a 64-bit-only Wine).
    find_program(WATTMERE_MAKENSIS makensis)
    if(WATTMERE_MAKENSIS)
        configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/makensis-amd64.sh.in"
                       "${CMAKE_BINARY_DIR}/makensis-amd64" @ONLY
                       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                        WORLD_READ WORLD_EXECUTE)
        set(CPACK_NSIS_EXECUTABLE "${CMAKE_BINARY_DIR}/makensis-amd64")
    endif()
endif()

# ---------------------------------------------------------------------------
# CPack
# ---------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME "wattmere")
set(CPACK_PACKAGE_VENDOR "Corvane App Development")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Corvane App Development <${WATTMERE_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${WATTMERE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop monitor of the Great Britain electricity system")
# Lines of at most 80 characters, as Debian control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Wattmere shows the generation mix, system status and imbalance volume,"
    "system and market index prices, grid frequency, national demand against its"
    "forecast, wind output against its forecast, the SIP model, the BSUoS tariff"
    "and the status of a fleet of Balancing Mechanism Units. It reads the public"
    "BMRS Insights API, the NESO data portal and the Kestrane proxy, sends nothing"
    "but queries and keeps nothing between runs.")
set(CPACK_PACKAGE_EXECUTABLES "wattmere" "Wattmere")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
    set(CPACK_GENERATOR "NSIS")
    # The name the update checker downloads: "<release key>-setup.exe".
    set(CPACK_PACKAGE_FILE_NAME "${WATTMERE_RELEASE_KEY}-setup")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "Wattmere")
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Wattmere")
    set(CPACK_NSIS_PACKAGE_NAME "Wattmere")
    set(CPACK_NSIS_DISPLAY_NAME "Wattmere")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY "${CMAKE_INSTALL_BINDIR}")
    set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\wattmere.exe")
    set(CPACK_NSIS_MUI_ICON "${WATTMERE_PACKAGING_DIR}/windows/wattmere.ico")
    set(CPACK_NSIS_MUI_UNIICON "${WATTMERE_PACKAGING_DIR}/windows/wattmere.ico")
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN "wattmere.exe")
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    set(CPACK_NSIS_CONTACT "${WATTMERE_SUPPORT_EMAIL}")
    set(CPACK_NSIS_URL_INFO_ABOUT "${WATTMERE_HOMEPAGE}")
    set(CPACK_CREATE_DESKTOP_LINKS "wattmere")
elseif(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
    set(CPACK_DEBIAN_PACKAGE_SECTION "science")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # Libraries the binary links (Qt, QCoro, simdjson, libsodium) come from
    # dpkg-shlibdeps; the QML modules it imports at run time are invisible to
    # it and are listed here.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(WATTMERE_QML_RUNTIME_PACKAGES
        qml6-module-qtqml
        qml6-module-qtqml-models
        qml6-module-qtqml-workerscript
        qml6-module-qtqml-models
        qml6-module-qtquick
        qml6-module-qtquick-controls
        qml6-module-qtquick-dialogs
        qml6-module-qtquick-layouts
        qml6-module-qtquick-shapes
        qml6-module-qtquick-templates
        qml6-module-qtquick-window)
    # The save dialog of the CSV export, where the desktop offers none of its
    # own, lists folders with Qt Labs' folder model.
    list(APPEND WATTMERE_QML_RUNTIME_PACKAGES qml6-module-qt-labs-folderlistmodel)
    # The controls' accessible interfaces extend a private Qt Quick class,
    # whose layout is fixed only within one private ABI of Qt's QML and Quick
    # libraries: Debian names that ABI with a virtual package, provided by the
    # builds that keep it (any Debian revision of this Qt, and later ones that
    # keep the ABI). The fonts and icons are compiled in.
    list(APPEND WATTMERE_QML_RUNTIME_PACKAGES "qt6-declarative-abi (= ${Qt6Quick_VERSION})")
    list(JOIN WATTMERE_QML_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    # An update is handed to the desktop's package installer with xdg-open;
    # on a Wayland session the window is native with Qt's Wayland platform
    # (without it Qt falls back to XWayland); and
    # the save dialog is the desktop's own through the XDG desktop portal with
    # Qt's portal platform theme.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, qt6-xdgdesktopportal-platformtheme")
endif()

include(CPack)

# The package test (tests/package) runs in test builds on Linux, unless the
# tests folder already adds it.
if(WATTMERE_BUILD_TESTS AND UNIX AND NOT APPLE AND EXISTS "${CMAKE_SOURCE_DIR}/tests/package/CMakeLists.txt")
    get_property(wattmere_test_dirs DIRECTORY "${CMAKE_SOURCE_DIR}/tests" PROPERTY SUBDIRECTORIES)
    if(NOT "${CMAKE_SOURCE_DIR}/tests/package" IN_LIST wattmere_test_dirs)
        add_subdirectory("${CMAKE_SOURCE_DIR}/tests/package" "${CMAKE_BINARY_DIR}/tests/package")
    endif()
endif()
