#!/bin/sh
# Builds the fuzz targets with clang and runs each for a bounded time.
#   fuzz/run.sh [seconds-per-target]   (default 120)
# Findings of the run (crash-*, leak-*, timeout-*) are written to
# build/fuzz/findings; the script fails when there are any.
set -eu
seconds=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets="fuzz_json_records fuzz_xml_rows fuzz_update_manifest"
ninja -C "$build" -j2 $targets
rm -rf "$build/findings"
mkdir -p "$build/findings"
for target in $targets; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    cp -n "$root"/fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
    echo "== $target for ${seconds}s"
    "$build/$target" "$corpus" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=1 2>&1 \
        | grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)" || true
done
if [ -n "$(ls "$build/findings")" ]; then
    echo "fuzzing found inputs that fail:" >&2
    ls "$build/findings" >&2
    exit 1
fi
