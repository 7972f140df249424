#!/usr/bin/env bash
# Installs the Windows installer under Wine as a user would and checks the
# result; scripts/windows.sh runs it inside its network namespace, on a
# virtual display:
#
#   scripts/windows-installer-check.sh BUILD_DIR INSTALLER.exe
#
# BUILD_DIR is the windows-cross build (its wine-run and simulator). The
# installer runs silently (/S) into a fresh Wine prefix; then the installed
# files, Start-menu entry and uninstall entry are checked, the installed app
# is run against the simulator on the real Windows platform plugin (it must
# load every screen and keep running), and the uninstaller must remove it all.
set -euo pipefail

build=$1
installer=$(realpath "$2")
cd "$build"
export WINEPREFIX="$PWD/wine/prefix"
fail() { echo "installer check: $*" >&2; exit 1; }

./wine-run wineboot -i >/dev/null 2>&1
sim_pid=
cleanup() {
    [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
    wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT

# --- install ------------------------------------------------------------------
./wine-run "$installer" /S
program="$WINEPREFIX/drive_c/Program Files/Wattmere"
for file in bin/wattmere.exe bin/qt.conf bin/Qt6Quick.dll bin/libsodium-23.dll \
            bin/plugins/platforms/qwindows.dll bin/plugins/tls/qschannelbackend.dll \
            bin/plugins/imageformats/qico.dll \
            bin/qml/QtQuick/Controls/Material/qmldir bin/qml/QtQuick/Shapes/qmldir \
            bin/qml/QtQuick/Dialogs/qmldir Uninstall.exe \
            THIRD-PARTY.txt licenses/LGPL-3 licenses/qt-base.txt licenses/dejavu-fonts.txt \
            licenses/material-icons.txt; do
    [[ -f "$program/$file" ]] || fail "the installer did not install $file"
done
shortcut=$(find "$WINEPREFIX/drive_c" -ipath '*Start Menu*' -iname 'Wattmere.lnk' | head -n 1)
[[ -n "$shortcut" ]] || fail "no Start-menu shortcut"
./wine-run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wattmere' \
    | grep -q UninstallString || fail "no uninstall entry in the registry"
echo "installer check: installed $(du -sh "$program" | cut -f1) in $(find "$program" -type f | wc -l) files"

# --- run the installed app against the simulator ------------------------------------
./wine-run ./wattmere-simulator.exe --port 0 > wine/simulator.log 2>&1 &
sim_pid=$!
port=
for _ in $(seq 300); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' wine/simulator.log | head -n 1)
    [[ -n "$port" ]] && break
    sleep 0.1
done
[[ -n "$port" ]] || fail "the simulator did not start: $(cat wine/simulator.log)"
origin="http://127.0.0.1:$port"
status=0
timeout 45 ./wine-run 'C:/Program Files/Wattmere/bin/wattmere.exe' \
    --bmrs-origin "$origin" --neso-origin "$origin" --kestrane-origin "$origin" --storage-origin "$origin" \
    > wine/installed-app.log 2>&1 || status=$?
[[ $status -eq 124 ]] || fail "the installed app exited with $status: $(tail -n 20 wine/installed-app.log)"
if grep -E 'Could not register|not installed|failed to load|module .* is not installed' wine/installed-app.log; then
    fail "the installed app reported a problem"
fi
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /__admin/count HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
count=$(sed -n 's/.*"count":\([0-9]*\).*/\1/p' <&3)
exec 3<&-
# Every screen's first loads: the Dashboard's four, the others' days and weeks.
[[ -n "$count" && "$count" -ge 20 ]] || fail "the installed app sent ${count:-no} requests"
echo "installer check: the installed app ran and sent $count requests"

# --- uninstall ------------------------------------------------------------------------
# The uninstaller copies itself away and returns at once: wait for its work.
./wine-run "$program/Uninstall.exe" /S
for _ in $(seq 600); do
    [[ -e "$program/bin" ]] || break
    sleep 0.2
done
[[ ! -e "$program/bin" ]] || fail "the uninstaller left $program/bin"
[[ -z "$(find "$WINEPREFIX/drive_c" -ipath '*Start Menu*' -iname 'Wattmere.lnk')" ]] || fail "the uninstaller left the shortcut"
echo "installer check: uninstalled"
