#!/bin/sh
# Builds the fuzz targets with clang and runs each for a bounded time.
#   fuzz/run.sh [seconds-per-target]   (default 120)
# Findings (crash-*, leak-*, timeout-*) are written to build/fuzz/findings.
set -eu
seconds=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j2 fuzz_json_records fuzz_xml_rows
mkdir -p "$build/findings"
for target in fuzz_json_records fuzz_xml_rows; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    cp -n "$root"/fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
    echo "== $target for ${seconds}s"
    "$build/$target" "$corpus" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=1 2>&1 \
        | grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)" || true
done
ls "$build/findings"
