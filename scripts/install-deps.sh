#!/usr/bin/env bash
# Installs the Debian 12 packages Wattmere needs to build, test and run.
# Only what is missing is installed (through sudo when not root).
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build ccache pkg-config make
    # fuzzing (fuzz/run.sh): clang with its libFuzzer runtime
    clang libclang-rt-14-dev
    # C++ formatting (scripts/format.sh) and lint (scripts/clang-tidy.sh); qmllint
    # comes with qt6-declarative-dev-tools
    clang-format clang-tidy
    # Qt 6 with Quick, Controls (Material) and Network
    qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools
    # the controls' accessible interfaces extend a private Qt Quick class
    qt6-declarative-private-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-shapes
    qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtqml-workerscript
    qml6-module-qtqml-models
    # the save dialog of the CSV export: the desktop's own through the XDG
    # desktop portal where one runs, else Qt's own
    qt6-xdgdesktopportal-platformtheme qml6-module-qt-labs-folderlistmodel
    qml6-module-qttest libgl-dev libvulkan-dev libxkbcommon-dev
    # libraries
    qcoro-qt6-dev libsimdjson-dev libsodium-dev libcpp-httplib-dev zlib1g-dev libbenchmark-dev
    # icons
    fonts-material-design-icons-iconfont fonts-dejavu-core
    # virtual display for screenshots without a desktop
    xvfb xauth
    # accessibility test: a private session bus, the AT-SPI bus and registry, and a client;
    # the desktop integration's tests (tests/desktop) start private session buses too
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0
    # packaging: dpkg-shlibdeps, desktop entry checks, file types
    dpkg-dev desktop-file-utils file
    # the package's manual page (from --help), its checks: lintian, AppStream
    help2man lintian appstream
    # scripting
    python3
)

exec "$(dirname "$0")/install-packages.sh" "${packages[@]}"
