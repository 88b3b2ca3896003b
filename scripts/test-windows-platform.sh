#!/bin/sh
# test-windows-platform.sh [BUILD_DIR]: runs the Win32 window-system test
# (tests/platform/window_system_win_test.cpp, built for Windows in BUILD_DIR,
# default build-win) under Wine on a private Xvfb desktop, with the Wine prefix
# and DLL path of scripts/wine-env.sh.
set -eu
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build-win}" && pwd)
TEST="$BUILD/tests/platform_window_system_win_test.exe"
[ -f "$TEST" ] || {
  echo "error: $TEST is missing; build the target platform_window_system_win_test first" >&2
  exit 1
}
sh scripts/install-packages.sh wine wine64 xvfb xauth x11-utils openbox dbus dbus-x11

. scripts/desktop.sh
MIRTEX_FORCE_XVFB=1 mirtex_start_desktop
. scripts/wine-env.sh
mirtex_wine_env "$BUILD"
# A Wine server left from a run on another display lingers a few seconds and
# would serve this run's windows there (seen: a restored window not shown).
timeout 15 wineserver -w || true

start=$(date +%s)
log=$(mktemp)
status=0
wine "$TEST" >"$log" 2>&1 || status=$?
mirtex_wine_quiet <"$log"
rm -f "$log"
echo "window-system test under Wine: $(( $(date +%s) - start )) s, exit status $status"
exit $status
