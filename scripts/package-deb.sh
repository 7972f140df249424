#!/usr/bin/env bash
# Installs what is missing and builds the Debian package of Wattmere against
# the real services: build/release/wattmere_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Paths relative to the checkout, so the compiler cache serves every clone.
export CCACHE_BASEDIR="$PWD"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset deb
ls -1 build/release/wattmere_*.deb
