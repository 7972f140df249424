#!/usr/bin/env bash
# Installs what is missing, builds and runs Wattmere.
#   ./run.sh         against the local service simulator (demo preset)
#   ./run.sh --live  against the real services (default preset)
# Further arguments go to the application, e.g.
#   ./run.sh --live --kestrane-origin https://kestrane.example.net
# Without a display, the app runs on a virtual display (Xvfb) and a PNG of
# each screen is written to out/screens/.
set -euo pipefail
cd "$(dirname "$0")"

preset=demo
if [[ "${1:-}" == --live ]]; then
    preset=default
    shift
fi
app_args=("$@")

./scripts/install-deps.sh
# Paths relative to the checkout, so the compiler cache serves every clone.
export CCACHE_BASEDIR="$PWD"
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$(nproc)"
build="build/$preset"

sim_pid=
stop_simulator() {
    if [[ -n "$sim_pid" ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap stop_simulator EXIT

if [[ "$preset" == demo ]]; then
    port=8765
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "error: port $port is in use; stop whatever listens there (another simulator?) and try again" >&2
        exit 1
    fi
    mkdir -p out
    log=out/simulator.log
    "$build/tools/simulator/wattmere-simulator" --port "$port" >"$log" 2>&1 &
    sim_pid=$!
    line=
    for _ in $(seq 150); do
        line=$(head -n 1 "$log" 2>/dev/null || true)
        [[ "$line" == listening* ]] && break
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ "$line" != listening* ]]; then
        echo "error: the local service simulator did not start (see $log)" >&2
        exit 1
    fi
    echo "Local service simulator: $line"
fi

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    "$build/src/app/wattmere" "${app_args[@]}"
else
    echo "No display available: running Wattmere on a virtual display (Xvfb)"
    echo "and writing a PNG of each screen to out/screens/."
    if ((${#app_args[@]})); then
        echo "(the screenshot tool takes the service origins from WATTMERE_*_ORIGIN variables, not options)"
    fi
    mkdir -p out/screens
    QT_QUICK_BACKEND=software xvfb-run -a -s "-screen 0 1280x900x24" \
        "$build/src/app/wattmere-screenshots" out/screens 1100 820
fi
