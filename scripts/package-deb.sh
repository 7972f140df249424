#!/usr/bin/env bash
# Installs what is missing and builds the Debian package of Wattmere against
# the real services: build/release/wattmere_<version>_<arch>.deb
#
#   scripts/package-deb.sh           the package
#   scripts/package-deb.sh --check   the package, then its checks
#                                    (tests/package/check_deb.sh) with lintian
set -euo pipefail
check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Paths relative to the checkout, so the compiler cache serves every clone.
export CCACHE_BASEDIR="$PWD"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset deb
ls -1 build/release/wattmere_*.deb
if ((check)); then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
    qml_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/qml
    tests/package/check_deb.sh --build-dir build/release --work-dir build/release/package-check \
        --source-dir "$PWD" --qt-qml-dir "$qml_dir" --version "$version" \
        --binary build/release/src/app/wattmere --lintian
fi
