#!/usr/bin/env bash
# Rebuilds the Windows SDK that scripts/windows.sh unpacks, from Debian 12's
# own source packages, with Debian's mingw-w64 (x86_64-w64-mingw32, posix
# threads) and the host tools of Debian's Qt 6.4.2:
#
#   /opt/qt6-mingw   Qt 6.4.2, shared, Release: qtbase (Core, Gui, Network with
#                    Schannel, OpenGL, Test, Concurrent, Xml; no Widgets, SQL
#                    or D-Bus), qtshadertools and all of qtdeclarative
#   /opt/mingw-deps  libsodium 1.0.18 (DLL), simdjson 3.0.1 (static),
#                    QCoro 0.8.0 (static, Core and Network), cpp-httplib 0.11.4
#                    (the header and a pkg-config file)
#
# Qt is not relocatable, so both are built for and installed into those fixed
# paths (through sudo when not root), then packed into one tarball, which
# unpacks with `tar -xJf FILE -C /`, with FILE.sha256 beside it (sha256sum
# format). Takes about 35 minutes on 2 cores (qtdeclarative is two thirds of
# it); needs about 7 GB in the work directory. CI never runs it.
#
#   scripts/windows-sdk.sh [--jobs N] [--work DIR] [--output FILE] [--replace]
#
#   --jobs N       parallel build jobs (default: nproc)
#   --work DIR     scratch directory: private apt state, sources, build trees
#                  (default: build/windows-sdk)
#   --output FILE  the tarball (default: build/windows-sdk/qt6-mingw-sdk.tar.xz)
#   --replace      remove an existing /opt/qt6-mingw and /opt/mingw-deps first
#                  (without it the script refuses to run when either exists)
#
# Steps: the Debian build dependencies (only those missing), the sources with
# `apt-get source` through a private apt configuration (a deb-src line for
# bookworm main on the mirror this machine already uses; the machine's own
# apt sources are not changed), qtbase, qtshadertools, qtdeclarative,
# libsodium, simdjson, QCoro, cpp-httplib, the tarball.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

usage() {
    sed -n '/^#   scripts/,/refuses to run/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

jobs=$(nproc)
work=build/windows-sdk
output=
replace=0
while (($#)); do
    case "$1" in
        --jobs) (($# >= 2)) || usage; jobs=$2; shift 2 ;;
        --jobs=*) jobs=${1#*=}; shift ;;
        --work) (($# >= 2)) || usage; work=$2; shift 2 ;;
        --work=*) work=${1#*=}; shift ;;
        --output) (($# >= 2)) || usage; output=$2; shift 2 ;;
        --output=*) output=${1#*=}; shift ;;
        --replace) replace=1; shift ;;
        -h | --help) usage ;;
        *) echo "error: unknown argument $1" >&2; usage ;;
    esac
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "error: --jobs needs a positive number" >&2; exit 2; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
output=${output:-$work/qt6-mingw-sdk.tar.xz}
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

triple=x86_64-w64-mingw32
qt_prefix=/opt/qt6-mingw
deps_prefix=/opt/mingw-deps
# The same toolchain file the app is built with: mingw-w64 posix compilers,
# find-root paths /usr/x86_64-w64-mingw32, /opt/qt6-mingw and /opt/mingw-deps,
# pkg-config limited to the target's .pc files, Debian's Qt as the host Qt.
# Qt records its path (lib/cmake/Qt6/qt.toolchain.cmake chainloads it; a
# missing file there is only a warning).
toolchain=$repo/cmake/toolchains/mingw-w64-x86_64.cmake
[[ -f "$toolchain" ]] || { echo "error: $toolchain is missing" >&2; exit 1; }

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install packages and the SDK" >&2; exit 1; }
    sudo=(sudo)
fi

for dir in "$qt_prefix" "$deps_prefix"; do
    if [[ -e "$dir" ]]; then
        if ((replace)); then
            echo "Removing $dir"
            "${sudo[@]}" rm -rf "$dir"
        else
            echo "error: $dir already exists (--replace removes it first)" >&2
            exit 1
        fi
    fi
done

step_name=
step_start=0
step() {
    step_end
    step_name=$1
    step_start=$SECONDS
    echo
    echo "=== $step_name"
}
step_end() {
    if [[ -n "$step_name" ]]; then
        echo "=== $step_name: $((SECONDS - step_start)) s"
        timings+=("$(printf '%-32s %5d s' "$step_name" $((SECONDS - step_start)))")
    fi
    step_name=
}
timings=()

# A clean environment for the builds: nothing of the host's flags or
# pkg-config paths leaks into the Windows binaries.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS PKG_CONFIG_PATH PKG_CONFIG_LIBDIR CMAKE_PREFIX_PATH
export LC_ALL=C.UTF-8

# --- the build dependencies ---------------------------------------------------
step "build dependencies"
packages=(
    # the cross compilers (posix threads) and zlib for the target
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev
    # Debian's Qt 6.4.2 as the host Qt: moc, rcc, qmlcachegen, qsb, … and their CMake packages
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-shadertools-dev qt6-shader-baker
    # build tools
    cmake ninja-build pkgconf make perl python3 autoconf automake libtool
    # apt-get source (dpkg-source) and packing
    dpkg-dev xz-utils ca-certificates
)
scripts/install-packages.sh "${packages[@]}"

# --- the sources, through a private apt configuration ---------------------------
step "sources (apt-get source)"
# The mirror this machine already uses for bookworm, from its one-line
# sources.list or its deb822 .sources files.
find_mirror() {
    local file
    if [[ -f /etc/apt/sources.list ]]; then
        awk '$1 == "deb" {
                 i = 2
                 if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                 if ($(i + 1) == "bookworm") { print $i; exit }
             }' /etc/apt/sources.list
    fi
    for file in /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        awk '$1 == "deb" {
                 i = 2
                 if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                 if ($(i + 1) == "bookworm") { print $i; exit }
             }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        # deb822 stanzas, separated by empty lines
        awk 'function flush() {
                 if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ && enabled != "no" && uris != "") {
                     split(uris, u, " "); print u[1]
                 }
                 types = suites = uris = enabled = ""
             }
             /^[ \t]*#/ { next }
             /^[ \t]*$/ { flush(); next }
             tolower($1) == "types:"   { $1 = ""; types = $0 }
             tolower($1) == "suites:"  { $1 = ""; suites = $0 }
             tolower($1) == "uris:"    { $1 = ""; uris = $0 }
             tolower($1) == "enabled:" { enabled = tolower($2) }
             END { flush() }' "$file"
    done
}
mirror=$(find_mirror | head -n1)
mirror=${mirror%/}
[[ -n "$mirror" ]] || { echo "error: found no bookworm mirror in /etc/apt/sources.list or /etc/apt/sources.list.d/" >&2; exit 1; }
echo "Mirror: $mirror"

apt_dir=$work/apt
rm -rf "$apt_dir" "$work/src" "$work/build"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" \
    "$work/src" "$work/build"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed_by=
[[ -f "$keyring" ]] && signed_by="[signed-by=$keyring] "
echo "deb-src ${signed_by}$mirror bookworm main" >"$apt_dir/sources.list"
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::State::status=/var/lib/dpkg/status"
    -o "Dir::Cache=$apt_dir/cache"
)
# As root, apt downloads as the _apt user, which may not reach the work directory.
[[ $(id -u) -ne 0 ]] || apt_opts+=(-o "APT::Sandbox::User=root")
apt-get "${apt_opts[@]}" update -q
(cd "$work/src" && apt-get "${apt_opts[@]}" source -q --only-source \
    qt6-base qt6-shadertools qt6-declarative qcoro simdjson libsodium cpp-httplib)

# The unpacked source trees, checked against the versions the SDK is made of.
source_dir() {
    local name=$1 version=$2 dir
    dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n1)
    [[ -n "$dir" ]] || { echo "error: apt-get source did not unpack $name" >&2; exit 1; }
    case "$(basename "$dir")" in
        "$name-$version" | "$name-$version"+* | "$name-$version"~*) ;;
        *) echo "error: $(basename "$dir") is not $name $version" >&2; exit 1 ;;
    esac
    echo "$dir"
}
src_qtbase=$(source_dir qt6-base 6.4.2)
src_shadertools=$(source_dir qt6-shadertools 6.4.2)
src_declarative=$(source_dir qt6-declarative 6.4.2)
src_qcoro=$(source_dir qcoro 0.8.0)
src_simdjson=$(source_dir simdjson 3.0.1)
src_sodium=$(source_dir libsodium 1.0.18)
src_httplib=$(source_dir cpp-httplib 0.11.4)

build=$work/build

# --- qtbase --------------------------------------------------------------------
step "qtbase"
qtbase_features=(
    # Debian's dfsg tarball removes the wintab headers
    -DFEATURE_tabletevent=OFF
    # nothing of the Linux host: no pkg-config, Qt's bundled copies of every library
    -DFEATURE_pkg_config=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_system_textmarkdownreader=OFF
    # TLS through Windows' own Schannel
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
    # no Widgets, SQL or D-Bus
    -DFEATURE_widgets=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
)
cmake -G Ninja -S "$src_qtbase" -B "$build/qtbase" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    "${qtbase_features[@]}"
cmake --build "$build/qtbase" --parallel "$jobs"
"${sudo[@]}" cmake --install "$build/qtbase"

# --- qtshadertools and qtdeclarative, with the new Qt's qt-cmake -------------------
# (its toolchain file chainloads the one qtbase was configured with)
build_qt_module() {
    local name=$1 src=$2
    step "$name"
    "$qt_prefix/bin/qt-cmake" -G Ninja -S "$src" -B "$build/$name" \
        -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    cmake --build "$build/$name" --parallel "$jobs"
    "${sudo[@]}" cmake --install "$build/$name"
}
build_qt_module qtshadertools "$src_shadertools"
build_qt_module qtdeclarative "$src_declarative"

# --- libsodium (a DLL) --------------------------------------------------------------
step "libsodium"
# Debian's tarball has no configure script. autogen.sh would fetch newer
# config.guess and config.sub with curl: -s (newer releases) and
# DO_NOT_UPDATE_CONFIG_SCRIPTS (this one) keep the ones automake installs.
(
    cd "$src_sodium"
    DO_NOT_UPDATE_CONFIG_SCRIPTS=1 ./autogen.sh -s
    mkdir -p "$build/libsodium"
    cd "$build/libsodium"
    "$src_sodium/configure" --host="$triple" --prefix="$deps_prefix" \
        --disable-static --enable-shared \
        CC="$triple-gcc-posix" CFLAGS=-O2
    make -j"$jobs"
    "${sudo[@]}" make install
)

# --- simdjson (static) ------------------------------------------------------------------
step "simdjson"
cmake -G Ninja -S "$src_simdjson" -B "$build/simdjson" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps_prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DSIMDJSON_DEVELOPER_MODE=OFF \
    -DSIMDJSON_ENABLE_THREADS=ON
cmake --build "$build/simdjson" --parallel "$jobs"
"${sudo[@]}" cmake --install "$build/simdjson"

# --- QCoro (static, Qt 6, Core and Network) ----------------------------------------------
step "QCoro"
cmake -G Ninja -S "$src_qcoro" -B "$build/qcoro" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps_prefix" \
    -DUSE_QT_VERSION=6 \
    -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF \
    -DQCORO_BUILD_EXAMPLES=OFF \
    -DQCORO_WITH_QTDBUS=OFF \
    -DQCORO_WITH_QTNETWORK=ON \
    -DQCORO_WITH_QTWEBSOCKETS=OFF \
    -DQCORO_WITH_QML=OFF \
    -DQCORO_WITH_QTQUICK=OFF
cmake --build "$build/qcoro" --parallel "$jobs"
"${sudo[@]}" cmake --install "$build/qcoro"

# --- cpp-httplib (header only) ------------------------------------------------------------
step "cpp-httplib"
"${sudo[@]}" install -D -m 644 "$src_httplib/httplib.h" "$deps_prefix/include/httplib.h"
"${sudo[@]}" install -d -m 755 "$deps_prefix/lib/pkgconfig"
"${sudo[@]}" tee "$deps_prefix/lib/pkgconfig/cpp-httplib.pc" >/dev/null <<EOF
prefix=$deps_prefix
includedir=\${prefix}/include
Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library (header-only)
Version: 0.11.4
Requires: zlib
Cflags: -I\${includedir} -DCPPHTTPLIB_ZLIB_SUPPORT
Libs: -lws2_32
EOF
"${sudo[@]}" chmod 644 "$deps_prefix/lib/pkgconfig/cpp-httplib.pc"

# --- the tarball --------------------------------------------------------------------------
step "tarball"
rm -f "$output" "$output.sha256"
XZ_OPT="-T$jobs" tar --owner=root --group=root -cJf "$output" -C / "${qt_prefix#/}" "${deps_prefix#/}"
(cd "$(dirname "$output")" && sha256sum "$(basename "$output")" >"$(basename "$output").sha256")
step_end

echo
printf '%s\n' "${timings[@]}"
echo "Wrote $output ($(du -h "$output" | cut -f1)) and $output.sha256"
