#!/usr/bin/env bash
# Formats the repository's C++ files with clang-format and .clang-format.
#   scripts/format.sh                 every tracked C++ file, in place
#   scripts/format.sh --check         lists the files that differ; exits 1 if any
#   scripts/format.sh [--check] FILE...   only those files (others are ignored)
# Set CLANG_FORMAT to use another binary (default: clang-format-14 or clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [[ "${1:-}" == --check ]]; then
    check=1
    shift
fi

clang_format="${CLANG_FORMAT:-}"
if [[ -z "$clang_format" ]]; then
    for candidate in clang-format-14 clang-format; do
        if command -v "$candidate" >/dev/null; then
            clang_format=$candidate
            break
        fi
    done
fi
if [[ -z "$clang_format" ]]; then
    echo "error: clang-format not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

is_cpp() {
    [[ "$1" =~ \.(cpp|cc|cxx|h|hpp|hh|hxx)$ ]]
}

files=()
if (($# > 0)); then
    for file in "$@"; do
        if is_cpp "$file" && [[ -f "$file" ]]; then
            files+=("$file")
        fi
    done
else
    while IFS= read -r -d '' file; do
        if is_cpp "$file" && [[ -f "$file" ]]; then
            files+=("$file")
        fi
    done < <(git ls-files -z)
fi
((${#files[@]} > 0)) || exit 0

if ((check == 0)); then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$clang_format" --style=file -i
    exit 0
fi

# clang-format names each place that differs as "FILE:LINE:COL: error: ...".
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$clang_format" --style=file --dry-run --Werror \
    2>&1 >/dev/null || true)
differing=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | sed -E 's/:[0-9]+:[0-9]+: error$//' | sort -u || true)
if [[ -n "$differing" ]]; then
    echo "These files are not formatted (run scripts/format.sh to format them):" >&2
    echo "$differing" >&2
    exit 1
fi
if grep -q . <<<"$report"; then
    # Not a formatting difference: clang-format itself failed.
    echo "$report" >&2
    exit 2
fi
