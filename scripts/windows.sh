#!/usr/bin/env bash
# Builds Wattmere for 64-bit Windows on Debian 12, runs every test under Wine
# and writes the installer:
#
#   scripts/windows.sh              everything: install, SDK, build, test, installer
#   scripts/windows.sh --no-tests   without the test runs (builds the installer)
#
# 1. installs the Debian packages it needs (mingw-w64, Debian's Qt host tools,
#    Wine, NSIS) when missing;
# 2. unpacks the Windows SDK (Qt 6.4.2 and the libraries for
#    x86_64-w64-mingw32) from ../shared/windows into /opt/qt6-mingw and
#    /opt/mingw-deps when it is missing or another one is there, after
#    checking its sha256 (WATTMERE_WINDOWS_SDK names another tarball;
#    scripts/windows-sdk.sh rebuilds it from Debian's source packages);
# 3. configures and builds the preset windows-cross: the app, the simulator,
#    the tools and the tests;
# 4. runs the tests with ctest under Wine, in a private network namespace
#    (loopback only) with a fresh 64-bit prefix inside the build tree, each
#    with its own time limit;
# 5. builds the release (preset windows-release: the real services, no tests),
#    deploys it with its DLLs, plugins and QML modules and makes the NSIS
#    installer build/windows-release/wattmere-setup.exe;
# 6. installs that under Wine as a user would (silently), checks what it put
#    where, runs the installed app on a virtual display against the simulator,
#    and uninstalls it again.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
for arg in "$@"; do
    case "$arg" in
        --no-tests) run_tests=0 ;;
        *) echo "usage: $0 [--no-tests]" >&2; exit 2 ;;
    esac
done

preset=windows-cross
build=build/$preset
jobs=$(nproc)

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install packages and the SDK" >&2; exit 1; }
    sudo=(sudo)
fi

# --- 1. packages ------------------------------------------------------------
packages=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    qt6-base-dev-tools qt6-declarative-dev-tools qt6-shadertools-dev
    cmake ninja-build ccache pkgconf xz-utils
    fonts-material-design-icons-iconfont fonts-dejavu-core
    wine wine64 nsis
    # the terms of the parts the installer includes (their copyright files)
    libqt6core6 libqt6qml6 libqcoro6core0 libsimdjson14 libsodium23 base-files
    # the test run's network namespace and mount namespaces; a virtual display
    iproute2 util-linux xvfb xauth
)
scripts/install-packages.sh "${packages[@]}"

# --- 2. the SDK ---------------------------------------------------------------
sdk=${WATTMERE_WINDOWS_SDK:-../shared/windows/qt6-mingw-sdk.tar.xz}
stamp=/opt/qt6-mingw/.wattmere-sdk.sha256
if [[ ! -f "$sdk" ]]; then
    if [[ ! -f /opt/qt6-mingw/lib/cmake/Qt6/Qt6Config.cmake ]]; then
        echo "error: no Windows SDK at $sdk and none in /opt/qt6-mingw" >&2
        echo "       (scripts/windows-sdk.sh builds one from Debian's source packages)" >&2
        exit 1
    fi
    echo "Using the Windows SDK in /opt/qt6-mingw and /opt/mingw-deps"
else
    expected=
    [[ -f "$sdk.sha256" ]] && expected=$(cut -d' ' -f1 "$sdk.sha256")
    if [[ -z "$expected" || ! -f "$stamp" || "$(cat "$stamp")" != "$expected" \
          || ! -f /opt/qt6-mingw/lib/cmake/Qt6/Qt6Config.cmake || ! -d /opt/mingw-deps/lib ]]; then
        actual=$(sha256sum "$sdk" | cut -d' ' -f1)
        if [[ -n "$expected" && "$actual" != "$expected" ]]; then
            echo "error: $sdk has sha256 $actual, not $expected as $sdk.sha256 says" >&2
            exit 1
        fi
        echo "Unpacking the Windows SDK $sdk into /opt/qt6-mingw and /opt/mingw-deps"
        "${sudo[@]}" rm -rf /opt/qt6-mingw /opt/mingw-deps
        "${sudo[@]}" tar -xJf "$sdk" -C /
        echo "$actual" | "${sudo[@]}" tee "$stamp" >/dev/null
    fi
fi

# --- 3. build ------------------------------------------------------------------
export CCACHE_BASEDIR="$PWD"
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$jobs"

# --- 4. tests under Wine ----------------------------------------------------------
# Everything Wine does runs in a private network namespace, where only the
# loopback device exists (Wine's server makes the sockets, so it starts there
# too), and ends with it.
in_namespace() {
    local own=()
    [[ $(id -u) -eq 0 ]] || own=(-r)
    unshare "${own[@]}" -n bash -c 'ip link set lo up && exec "$@"' bash "$@"
}

if ((run_tests)); then
    rm -rf "$build/wine/prefix"
    in_namespace bash -c '
        set -euo pipefail
        build=$1 jobs=$2
        cd "$build"
        # The first program to start the Wine server hands it its output;
        # started here, ctest does not wait for it at the end.
        ./wine-run wineboot -i >/dev/null 2>&1
        trap "WINEPREFIX=\$PWD/wine/prefix wineserver -k >/dev/null 2>&1 || true" EXIT
        # A test that fails is run once more: Wine on a loaded machine now and then
        # fails to start a program at all; a real failure fails twice.
        ctest --output-on-failure --parallel "$jobs" --repeat until-pass:2
    ' bash "$build" "$jobs"
fi

# --- 5. the installer -----------------------------------------------------------------
cmake --workflow --preset windows-release
installer=build/windows-release/wattmere-setup.exe
[[ -s "$installer" ]] || { echo "error: $installer was not made" >&2; exit 1; }

# --- 6. the installer, installed ------------------------------------------------------
if ((run_tests)); then
    rm -rf "$build/wine/prefix"
    in_namespace xvfb-run -a -s "-screen 0 1280x900x24" \
        scripts/windows-installer-check.sh "$build" "$installer"
fi
echo "Windows installer: $installer"
