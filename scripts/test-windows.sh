#!/bin/sh
# test-windows.sh: builds the Windows test programs into build-win/ (the tests
# of plain logic and of the Win32 parts) and runs them with ctest under Wine on
# a private Xvfb desktop. Exits non-zero when any test fails. The Qt cache is
# made by scripts/build-windows.sh when missing.
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
sh scripts/build-windows.sh --qt-only
sh scripts/install-packages.sh xvfb xauth x11-utils openbox dbus dbus-x11
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DQT_HOST_PATH=/usr
cmake --build build-win -j"${MIRTEX_JOBS:-2}"
built=$(date +%s)
echo "== build $((built - start)) s"

. scripts/desktop.sh
MIRTEX_FORCE_XVFB=1 mirtex_start_desktop
. scripts/wine-env.sh
mirtex_wine_env "$(pwd)/build-win"
status=0
ctest --test-dir build-win --output-on-failure -j2 || status=$?
echo "== tests under Wine $(( $(date +%s) - built )) s"
exit $status
