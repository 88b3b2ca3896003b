# Sourced by the scripts that run Windows programs under Wine, after
# scripts/desktop.sh has given them a display: mirtex_wine_env BUILD_DIR
# prepares the Wine prefix ($MIRTEX_WINEPREFIX, default BUILD_DIR/wineprefix,
# made when missing) and the DLL search path (the Qt cross-build and the
# mingw runtime, through Wine's drive Z: = /).
mirtex_wine_env() {
  export WINEPREFIX="${MIRTEX_WINEPREFIX:-$1/wineprefix}"
  export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
  export WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "making the Wine prefix $WINEPREFIX"
    wine wineboot --init >/dev/null 2>&1
  fi
  gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  export WINEPATH="$(mirtex_winpath "${MIRTEX_QT_CACHE:-/var/cache/mirtex}/qt-6.4.2-mingw/bin");$(mirtex_winpath "$gcc_dir");$(mirtex_winpath /usr/x86_64-w64-mingw32/lib)"
}

# mirtex_build_standin WIN_BUILD_DIR: the COM stand-in CAD (cadhost/comstandin,
# its own CMake project) in WIN_BUILD_DIR/standin; a current one is left as is.
mirtex_build_standin() {
  cmake -S cadhost/comstandin -B "$1/standin" -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchain-mingw-w64.cmake" >/dev/null
  cmake --build "$1/standin" >/dev/null
}

# mirtex_free_port: a loopback TCP port free now, for the host's socket.
mirtex_free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# mirtex_host_test BUS METHOD [ARGS...]: a call of the reference host's test
# interface (docs/cadhost.md).
mirtex_host_test() {
  mirtex_bus=$1 mirtex_method=$2
  shift 2
  gdbus call --session --dest "$mirtex_bus" --object-path /Test --method "org.mirtex.CadHostTest.$mirtex_method" "$@"
}

mirtex_winpath() { echo "Z:$1" | tr / '\\'; }

# Every Wine call warns that the 32-bit half is not installed: harmless for
# 64-bit programs, so left out of what is shown.
mirtex_wine_quiet() { grep -v -e wine32 -e multiarch -e 'add-architecture' || true; }
