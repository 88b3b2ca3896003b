#!/bin/sh
# test-com-wine.sh [WIN_BUILD_DIR] [LINUX_BUILD_DIR]: MIRTEX's COM link proven
# under Wine. Starts a private desktop, the reference host (Linux) with its
# loopback socket and the sample drawing, the COM stand-in CAD under Wine, and
# runs cad_com_link_test.exe (built for Windows in WIN_BUILD_DIR, default
# build-win; the host from LINUX_BUILD_DIR, default build) against it: no CAD first, then the object model through
# MIRTEX's cad/ classes, busy and refused calls, and the throughput of the
# whole chain. The texts the test wrote are checked in the host's own record.
# Wine prefix: $MIRTEX_WINEPREFIX, default WIN_BUILD_DIR/wineprefix. The
# stand-in is built in WIN_BUILD_DIR/standin when missing or stale
# (docs/windows.md, the COM link).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WIN=$(cd "${1:-build-win}" && pwd)
LINUX=$(cd "${2:-build}" && pwd)
TEST="$WIN/tests/cad_com_link_test.exe"
FILTER_TEST="$WIN/tests/cad_com_message_filter_test.exe"
STANDIN="$WIN/standin/comstandin.exe"
HOST="$LINUX/bin/cadhost"
PROGID=AutoCAD.Application.24
for f in "$TEST" "$FILTER_TEST" "$HOST"; do
  [ -f "$f" ] || { echo "error: $f is missing (docs/windows.md: the COM link)" >&2; exit 1; }
done
sh scripts/install-packages.sh wine wine64 g++-mingw-w64-x86-64-posix cmake xvfb x11-utils openbox dbus

. scripts/desktop.sh
MIRTEX_FORCE_XVFB=1 mirtex_start_desktop

. scripts/wine-env.sh
mirtex_build_standin "$WIN"
mirtex_wine_env "$WIN"
export MIRTEX_COM_PROGID=$PROGID

failures=0
run() { # run NAME ARGS...: one Windows program, its output, its status counted
  name=$1; shift
  status=0
  wine "$@" >"$WIN/$name.log" 2>&1 || status=$?
  mirtex_wine_quiet <"$WIN/$name.log"
  echo "== $name: exit status $status"
  [ $status -eq 0 ] || failures=$((failures + 1))
}
wineserver -k 2>/dev/null || true # nothing left over from an earlier run

run filter "$FILTER_TEST"
run no-cad "$TEST" --gtest_filter='ComNoCad.*'

port=$(mirtex_free_port)
host_progid=MirtexCom.Host$port
"$HOST" --progid "$host_progid" --socket-port "$port" "$ROOT/samples/plan.dxf" >"$WIN/host.log" 2>&1 &
host=$!
MIRTEX_PIDS="$MIRTEX_PIDS $host"
bus=org.mirtex.cad.$host_progid
test_call() { mirtex_host_test "$bus" "$@"; } # test_call METHOD [ARGS...]
i=0
until test_call CommandLog >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -gt 200 ] && { echo "error: the host did not start" >&2; cat "$WIN/host.log"; exit 1; }
  sleep 0.1
done

wine "$STANDIN" --port "$port" --progid "$PROGID" >"$WIN/standin.log" 2>&1 &
standin=$!
MIRTEX_PIDS="$MIRTEX_PIDS $standin"
i=0
until grep -q "serving" "$WIN/standin.log" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 300 ] && { echo "error: the stand-in did not start" >&2; mirtex_wine_quiet <"$WIN/standin.log"; exit 1; }
  sleep 0.1
done

run cad "$TEST" --gtest_filter='ComCad.*:-ComCad.Throughput'
entities=$(test_call Entities)
for text in 'COM 部屋名 ＬＤＫ' 'COM 面積 12.5㎡ 「収納」' 'COM ｶﾀｶﾅ 半角 and ASCII' 'COM 中央'; do
  if printf '%s' "$entities" | grep -qF "\"text\":\"$text\""; then
    echo "host has the text: $text"
  else
    echo "error: the host has no text \"$text\"" >&2
    failures=$((failures + 1))
  fi
done

test_call FailNextCalls 2 retry >/dev/null
MIRTEX_COM_BUSY=2 run busy "$TEST" --gtest_filter='ComBusy.ABusyCadIsAskedAgainEverySecond'
test_call FailNextCalls 1 reject >/dev/null
MIRTEX_COM_REFUSED=1 run refused "$TEST" --gtest_filter='ComBusy.ARefusedCallIsGivenUp'
run throughput "$TEST" --gtest_filter='ComCad.Throughput'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# The stand-in goes with the host.
kill "$host"
wait "$host" 2>/dev/null || true
i=0
while kill -0 "$standin" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "error: the stand-in outlived the host by 10 s" >&2; failures=$((failures + 1)); break; }
  sleep 0.1
done
[ $i -le 100 ] && echo "the stand-in ended $((i * 100)) ms after the host"
# Now the ProgID is registered but nothing runs: GetActiveObject's MK_E_UNAVAILABLE.
run no-cad-registered "$TEST" --gtest_filter='ComNoCad.*'
wineserver -k 2>/dev/null || true
echo "COM link under Wine: $failures failure(s)"
[ $failures -eq 0 ]
