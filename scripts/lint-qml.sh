#!/usr/bin/env bash
# Runs qmllint over every QML module of the application (the <target>_qmllint
# commands that qt_add_qml_module makes) and exits non-zero when one fails.
#   scripts/lint-qml.sh                  lint with the build tree build/asan
#   scripts/lint-qml.sh --preset NAME    with build/NAME (configured if needed)
#
# Every category qmllint checks fails the lint (each one it reports as a
# warning by default: alias, deferred-property-id, deprecated, import,
# inheritance-cycle, property, required, signal, type, unqualified, with,
# plugin, and qmllint's syntax errors). Delegates take their model data as
# required properties under `pragma ComponentBehavior: Bound`, and a
# property holding a C++ object carries its registered type, so that each
# binding is checked against the type it reads.
#
# One thing is left to the files themselves: a component that a Loader
# builds (a screen's `content`, ScreenPage's load switch and date bar, the
# power source guide's sheet) reads the ids of its file, which qmllint 6.4
# accepts only under `pragma ComponentBehavior: Bound` -- and Qt 6.4's Loader
# refuses to build a bound component ("Cannot instantiate bound component
# outside its creation context"), so those files are not bound. Without it
# qmllint reports every such read, for instance
#   Warning: GenerationScreen.qml:95:28: Unqualified access
#       model: root.generation.halfHourly
# so each of those components is framed with `// qmllint disable
# unqualified` / `// qmllint enable unqualified` and every other file is
# checked whole.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=asan
while (($# > 0)); do
    case "$1" in
    --preset)
        preset="$2"
        shift 2
        ;;
    *)
        echo "usage: $0 [--preset NAME]" >&2
        exit 2
        ;;
    esac
done
build="build/$preset"

# Each category at the warning level, whatever a settings file says.
categories=(alias deferred-property-id deprecated import inheritance-cycle property required signal type
    unqualified with plugin)
levels=()
for category in "${categories[@]}"; do
    levels+=("--$category" warning)
done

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
