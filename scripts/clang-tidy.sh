#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the application's own
# C++ files (src/, corvane_*/, tools/; not the tests, the benchmarks, the fuzz
# targets nor generated files) and their headers, with the compile database
# of a build tree, and exits non-zero when it finds anything.
#   scripts/clang-tidy.sh                  with build/asan (configured if needed)
#   scripts/clang-tidy.sh --preset NAME    with build/NAME
#   scripts/clang-tidy.sh -j N             N files at a time (default: every core)
#   scripts/clang-tidy.sh [...] FILE...    only those files
# Set CLANG_TIDY to use another binary (default: clang-tidy-14 or clang-tidy).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=asan
jobs=$(nproc)
only=()
while (($# > 0)); do
    case "$1" in
    --preset)
        preset="$2"
        shift 2
        ;;
    -j)
        jobs="$2"
        shift 2
        ;;
    -*)
        echo "usage: $0 [--preset NAME] [-j N] [FILE...]" >&2
        exit 2
        ;;
    *)
        only+=("$(realpath "$1")")
        shift
        ;;
    esac
done
build="build/$preset"

clang_tidy="${CLANG_TIDY:-}"
if [[ -z "$clang_tidy" ]]; then
    for candidate in clang-tidy-14 clang-tidy; do
        if command -v "$candidate" >/dev/null; then
            clang_tidy=$candidate
            break
        fi
    done
fi
if [[ -z "$clang_tidy" ]]; then
    echo "error: clang-tidy not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

if [[ ! -f "$build/compile_commands.json" ]]; then
    cmake --preset "$preset" >/dev/null
fi

# The compile database of our own files, with GCC's -fcoroutines dropped
# (clang has coroutines in C++20 without it and refuses the option).
database="$build/clang-tidy"
mkdir -p "$database"
mapfile -t files < <(python3 - "$PWD" "$build/compile_commands.json" "$database/compile_commands.json" "${only[@]}" <<'PY'
import json, os, re, sys
root, source, target, only = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:])
ours = re.compile(re.escape(root) + r'/(src|corvane_[a-z_]+|tools)/')
entries = []
for entry in json.load(open(source)):
    path = os.path.normpath(os.path.join(entry['directory'], entry['file']))
    if not ours.match(path) or (only and path not in only):
        continue
    entry = dict(entry, file=path)
    if 'command' in entry:
        entry['command'] = re.sub(r' -fcoroutines(?= |$)', '', entry['command'])
    else:
        entry['arguments'] = [a for a in entry['arguments'] if a != '-fcoroutines']
    entries.append(entry)
json.dump(entries, open(target, 'w'), indent=1)
for entry in sorted({e['file'] for e in entries}):
    print(entry)
PY
)
if ((${#files[@]} == 0)); then
    echo "error: no files of ours in $build/compile_commands.json" >&2
    exit 2
fi

# Each file's findings in one block; clang-tidy exits non-zero on a finding
# (every check is an error, .clang-tidy), and so then does xargs.
header_filter="^$PWD/(src|corvane_[a-z_]+|tools)/"
status=0
printf '%s\0' "${files[@]}" \
    | xargs -0 -n 1 -P "$jobs" sh -c 'out=$("$0" -p "$1" --quiet --header-filter="$2" "$3" 2>&1) && exit 0
                                     printf "%s\n" "$out" | grep -vE "^[0-9]+ (warnings?|errors?) (generated|treated as errors?)\.?$" >&2
                                     exit 1' "$clang_tidy" "$database" "$header_filter" \
    || status=1
if ((status == 0)); then
    echo "clang-tidy: ${#files[@]} files, no findings"
else
    echo "clang-tidy: findings above" >&2
fi
exit "$status"
