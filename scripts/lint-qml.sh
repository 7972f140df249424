#!/usr/bin/env bash
# Runs qmllint over every QML module of the application (the <target>_qmllint
# commands that qt_add_qml_module makes) and exits non-zero when one fails.
#   scripts/lint-qml.sh                  lint with the build tree build/asan
#   scripts/lint-qml.sh --preset NAME    with build/NAME (configured if needed)
#   scripts/lint-qml.sh --all            every category as a warning, for a
#                                        full list (fails while any is found)
#
# qmllint (Qt 6.4) cannot see the theme's roles (a QQmlPropertyMap) or
# properties typed as QObject/Item, and asks for
# `pragma ComponentBehavior: Bound` before ids are used inside delegates;
# these categories are reported as information only, not failures:
#   type, unqualified, import, property, deferred-property-id
# Every other category fails the lint: alias, deprecated, inheritance-cycle,
# required, signal, with, plugin (and qmllint's syntax errors).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=asan
all=0
while (($# > 0)); do
    case "$1" in
    --preset)
        preset="$2"
        shift 2
        ;;
    --all)
        all=1
        shift
        ;;
    *)
        echo "usage: $0 [--preset NAME] [--all]" >&2
        exit 2
        ;;
    esac
done
build="build/$preset"

informational=(type unqualified import property deferred-property-id)
levels=()
if ((all == 0)); then
    for category in "${informational[@]}"; do
        levels+=("--$category" info)
    done
fi

if [[ ! -f "$build/build.ninja" ]]; then
    cmake --preset "$preset" >/dev/null
fi
# qmllint reads the modules' qmldir and qmltypes files from the build tree.
cmake --build "$build" --target all_qmltyperegistrations >/dev/null

mapfile -t commands < <(ninja -C "$build" -t commands all_qmllint | grep -E '/qmllint ' | grep -v -- ' --json ')
if ((${#commands[@]} == 0)); then
    echo "error: no qmllint targets in $build" >&2
    exit 2
fi

failed=0
for command in "${commands[@]}"; do
    module_dir=$(sed -E 's/^cd ([^ ]+) &&.*/\1/' <<<"$command")
    module_dir=${module_dir#"$PWD/"}
    if output=$(bash -c "$command $(printf '%q ' "${levels[@]}")" 2>&1); then
        echo "qmllint $module_dir: ok"
    else
        echo "qmllint $module_dir: FAILED"
        echo "$output"
        failed=1
    fi
done
exit "$failed"
