#!/bin/sh
# Runs a Windows test program under Wine on a virtual display (Xvfb), where
# Wine's Explorer has a notification area, in a fresh Wine prefix of its own
# so that the suite's prefix (which runs without a display) is left as it is.
#
#   wine-on-display.sh WINE-RUN PREFIX PROGRAM.exe [ARGUMENTS...]
#
# Without xvfb-run the program runs as every other test does, and the cases
# that need the area say why they are skipped.
set -eu
wine_run=$1
prefix=$2
shift 2
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "wine-on-display: no xvfb-run; running without a display" >&2
    exec "$wine_run" "$@"
fi
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WATTMERE_WINE_PREFIX="$prefix"
# The first display number tried differs from run to run, so that two of
# these started at once rarely race for the same one.
exec xvfb-run -a -n $(($$ % 400 + 100)) -s "-screen 0 1024x768x24" sh -c '
    wine_run=$1
    shift
    # The Wine server started here, its output not held by the test run.
    "$wine_run" wineboot -i >/dev/null 2>&1 || true
    status=0
    "$wine_run" "$@" || status=$?
    WINEPREFIX="$WATTMERE_WINE_PREFIX" wineserver -k >/dev/null 2>&1 || true
    exit $status' sh "$wine_run" "$@"
