#!/bin/sh
# test-windows.sh [LINUX_BUILD_DIR]: the Windows build and its proof under
# Wine. Builds the Windows folder (scripts/build-windows.sh: Qt's cache when
# missing, MIRTEX.exe, build-win/MIRTEX/ and its zip) and every Windows test
# program into build-win/, runs them with ctest under Wine on a private Xvfb
# desktop, then proves the COM link (scripts/test-com-wine.sh) and MIRTEX.exe
# end to end (scripts/test-mirtex-wine.sh) against the reference host of
# LINUX_BUILD_DIR (default build, made by scripts/build.sh). Exits non-zero
# when any part fails; prints the seconds of each.
set -eu
cd "$(dirname "$0")/.."
LINUX=${1:-build}
[ -x "$LINUX/bin/cadhost" ] || {
  echo "error: $LINUX/bin/cadhost is missing: the Wine tests drive the Linux host (scripts/build.sh)" >&2
  exit 1
}
start=$(date +%s)
lap=$start
took() { now=$(date +%s); echo "== $1 $((now - lap)) s"; lap=$now; }

sh scripts/build-windows.sh
sh scripts/install-packages.sh xvfb xauth x11-utils openbox dbus dbus-x11
cmake --build build-win -j"${MIRTEX_JOBS:-2}"
took "Windows build"

status=0
(
  . scripts/desktop.sh
  MIRTEX_FORCE_XVFB=1 mirtex_start_desktop
  . scripts/wine-env.sh
  mirtex_wine_env "$(pwd)/build-win"
  ctest --test-dir build-win --output-on-failure -j2
) || status=$?
took "unit tests under Wine"
sh scripts/test-com-wine.sh build-win "$LINUX" || status=$?
took "COM link under Wine"
sh scripts/test-mirtex-wine.sh build-win "$LINUX" || status=$?
took "MIRTEX.exe under Wine"
echo "== Windows build and tests $(( $(date +%s) - start )) s, exit status $status"
exit $status
