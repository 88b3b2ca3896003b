#!/bin/sh
# build-windows.sh [--qt-only]: builds MIRTEX for 64-bit Windows on Debian 12
# (run as root). Installs the Debian packages it needs, cross-builds Qt 6.4.2
# (QtCore, QtGui, QtWidgets, the Windows platform plugin) from Debian's own
# qt6-base source into /var/cache/mirtex/qt-6.4.2-mingw once (the folder
# /var/cache/mirtex may be moved by MIRTEX_QT_CACHE), builds the
# project into build-win/, deploys build-win/MIRTEX/ and packs
# build-win/MIRTEX-windows.zip. With --qt-only it stops after the Qt cache.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
QT_VERSION=6.4.2
QT_DEB_VERSION=6.4.2+dfsg-10
QT_CACHE=${MIRTEX_QT_CACHE:-/var/cache/mirtex}
QT_DIR=$QT_CACHE/qt-$QT_VERSION-mingw
QT_WORK=$QT_CACHE/qt-$QT_VERSION-work
TRIPLE=x86_64-w64-mingw32
JOBS=${MIRTEX_JOBS:-2}

script_start=$(date +%s)
stage_start=$script_start
stage() {
  now=$(date +%s)
  printf '== %-28s %4d s\n' "$1" $((now - stage_start))
  stage_start=$now
}

# --- Debian packages ---------------------------------------------------------
sh scripts/install-packages.sh cmake ninja-build make g++ pkg-config zip patch \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev \
  wine wine64 dpkg-dev libeigen3-dev googletest qt6-base-dev qt6-base-dev-tools
stage "packages"

# --- Qt for mingw, cached outside every build tree --------------------------
patches=$(ls scripts/windows/qt6-base-*.patch 2>/dev/null | sort)
# The stamp names everything that shapes the cache: a change rebuilds Qt.
stamp_text="qt6-base $QT_DEB_VERSION
$(cat scripts/windows/qt-configure.txt | sha256sum | cut -c1-16) configure
$(for p in $patches; do echo "$(sha256sum "$p" | cut -c1-16) $(basename "$p")"; done)"
if [ -f "$QT_DIR/mirtex-stamp" ] && [ "$(cat "$QT_DIR/mirtex-stamp")" = "$stamp_text" ] &&
   [ -f "$QT_DIR/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "Qt cache $QT_DIR is current"
else
  # apt-get source needs the archive's source index.
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
     ! grep -qs '^deb-src .*bookworm' /etc/apt/sources.list; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      > /etc/apt/sources.list.d/mirtex-debian-src.sources
    apt-get update
  fi
  rm -rf "$QT_WORK" "$QT_DIR"
  mkdir -p "$QT_WORK"
  (cd "$QT_WORK" && apt-get source --only-source "qt6-base=$QT_DEB_VERSION") || {
    echo "error: Debian's archive no longer offers qt6-base $QT_DEB_VERSION;" >&2
    echo "       the Qt cross-build is pinned to that version (scripts/build-windows.sh)" >&2
    exit 1
  }
  src="$QT_WORK/qt6-base-$QT_VERSION+dfsg"
  for p in $patches; do
    echo "applying $p"
    patch -d "$src" -p1 < "$p"
  done
  stage "Qt source"
  # shellcheck disable=SC2046
  cmake -S "$src" -B "$QT_WORK/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr -DCMAKE_INSTALL_PREFIX="$QT_DIR" \
    $(grep -v '^#' scripts/windows/qt-configure.txt)
  stage "Qt configure"
  cmake --build "$QT_WORK/build" -j"$JOBS"
  cmake --install "$QT_WORK/build"
  echo "$stamp_text" > "$QT_DIR/mirtex-stamp"
  rm -rf "$QT_WORK"
  stage "Qt build"
fi
[ "${1:-}" = --qt-only ] && exit 0

# --- MIRTEX for Windows ------------------------------------------------------
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DQT_HOST_PATH=/usr \
  -DMIRTEX_QT_MINGW_DIR="$QT_DIR"
stage "configure"
cmake --build build-win -j"$JOBS" --target MIRTEX oneocr
# The recogniser is built on its own: the folder is still made without it,
# and says so.
recogniser=yes
cmake --build build-win -j"$JOBS" --target oneocr_recognizer || recogniser=no
stage "build"

# --- The folder: MIRTEX.exe and every DLL it needs, found by their imports ---
OUT=build-win/MIRTEX
BIN=build-win/bin
GCC_DLLS=$(dirname "$($TRIPLE-g++-posix -print-libgcc-file-name)")
DLL_DIRS="$QT_DIR/bin $GCC_DLLS /usr/$TRIPLE/lib /usr/$TRIPLE/bin"
rm -rf "$OUT" build-win/MIRTEX-windows.zip
mkdir -p "$OUT/platforms" "$OUT/styles"
cp "$BIN/MIRTEX.exe" "$BIN/oneocr.dll" "$BIN/oneocr.onemodel" "$BIN/qvrise.lsp" "$OUT/"
if [ $recogniser = yes ]; then
  cp "$BIN/oneocr-recognizer.dll" "$OUT/"
else
  echo "WARNING: oneocr-recognizer.dll did not build: this folder cannot recognise text" >&2
fi
cp "$QT_DIR/plugins/platforms/qwindows.dll" "$OUT/platforms/"
cp "$QT_DIR/plugins/styles/qwindowsvistastyle.dll" "$OUT/styles/"

# Copies the DLLs a file imports that are not Windows' own, and theirs.
deploy_imports() {
  for dll in $($TRIPLE-objdump -p "$1" | sed -n 's/^\tDLL Name: //p'); do
    [ -e "$OUT/$dll" ] && continue
    for dir in $DLL_DIRS; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$OUT/"
        deploy_imports "$OUT/$dll"
        break
      fi
    done
  done
}
for f in "$OUT"/*.exe "$OUT"/*.dll "$OUT"/platforms/*.dll "$OUT"/styles/*.dll; do
  deploy_imports "$f"
done
$TRIPLE-strip --strip-unneeded "$OUT"/*.exe "$OUT"/*.dll "$OUT"/platforms/*.dll "$OUT"/styles/*.dll
(cd build-win && zip -qr MIRTEX-windows.zip MIRTEX)
stage "folder and zip"
ls -l "$OUT" "$OUT/platforms" "$OUT/styles" build-win/MIRTEX-windows.zip
now=$(date +%s)
echo "== total $((now - script_start)) s"
