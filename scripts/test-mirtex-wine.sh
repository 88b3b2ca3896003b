#!/bin/sh
# test-mirtex-wine.sh [WIN_BUILD_DIR] [LINUX_BUILD_DIR] (defaults build-win,
# build): MIRTEX.exe end to end under Wine on a private Xvfb desktop, driven
# through its window as a user would, against the reference host behind the
# COM stand-in CAD (ProgID AutoCAD.Application.24: the crop's export road).
# The Linux build crops the same rectangle in the same run for the time.
# Each step prints "ok" or "error"; exits non-zero when any step fails.
# Wine prefix: $MIRTEX_WINEPREFIX, default WIN_BUILD_DIR/wineprefix.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WIN=$(cd "${1:-build-win}" && pwd)
LINUX=$(cd "${2:-build}" && pwd)
PROGID=AutoCAD.Application.24
BUS=org.mirtex.cad.AutoCAD.Application._24 # platform/ProgIdBusName: "24" gets a "_"
CHECK="/usr/bin/python3 $ROOT/scripts/windows/e2e_checks.py"
for f in "$WIN/MIRTEX/MIRTEX.exe" "$LINUX/bin/MIRTEX" "$LINUX/bin/cadhost"; do
  [ -f "$f" ] || { echo "error: $f is missing (scripts/build-windows.sh, scripts/build.sh)" >&2; exit 1; }
done
sh scripts/install-packages.sh wine wine64 g++-mingw-w64-x86-64-posix cmake xvfb x11-utils openbox dbus \
  libglib2.0-bin xdotool wmctrl python3-pil
started=$(date +%s)

. scripts/desktop.sh
MIRTEX_FORCE_XVFB=1 mirtex_start_desktop
. scripts/wine-env.sh
mirtex_build_standin "$WIN"
mirtex_wine_env "$WIN"
wineserver -k 2>/dev/null || true # nothing left over from an earlier run

SCRATCH=$(mktemp -d /tmp/mirtex-wine.XXXXXX)
trap 'mirtex_cleanup; wineserver -k 2>/dev/null || true; rm -rf "$SCRATCH"' EXIT INT TERM
failures=0
ok() { echo "ok: $*"; }
fail() { echo "error: $*"; failures=$((failures + 1)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
test_call() { mirtex_host_test "$BUS" "$@"; } # test_call METHOD [ARGS...]
# wait_for SECONDS COMMAND...: true once COMMAND succeeds, polled every 0.1 s.
wait_for() {
  limit=$(($1 * 10)); shift
  i=0
  until "$@" >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt $limit ] && return 1
    sleep 0.1
  done
}
main_window() { xdotool search --onlyvisible --name '^MIRTEX Ver' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
# The window is looked up for every action: Wine may give the main window a new
# X window after it was minimised and restored by the crop.
# click X Y: a left click at a place inside the main window (app/Form102.cpp's
# layout: the top panel at 0, the bottom one below it and the splitter at 182 + 7).
click() { xdotool mousemove --window "$(main_window)" "$1" "$2" click 1; }
# close_window: closed as a user closes it, through the window manager
# (WM_DELETE_WINDOW, Wine's WM_CLOSE).
close_window() { wmctrl -i -c "$(main_window)"; }
CROP_X=35 CROP_Y=22         # Button2 "切り取り" at (4, 1, 63, 43)
INSERT_X=49 INSERT_Y=242    # Button1 "TEXT 挿入" at (9, 189 + 42, 80, 22)
CREATE_X=48 CREATE_Y=267    # Button9 "TEXT 作成" at (7, 189 + 67, 82, 22)
LISP_X=499 LISP_Y=266       # CheckBox8 "LISP で作成" at (492, 189 + 69): its box

# screenshot FILE: the whole screen, kept as evidence.
screenshot() {
  if /usr/bin/python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay="").save(sys.argv[1])' "$1"; then
    ok "screenshot: $1"
  else
    fail "no screenshot $1"
  fi
}

# A folder beside the exe, aimed at the stand-in's ProgID.
write_ini() { printf '[TargetCAD]\r\nProgID=%s\r\nName=AutoCAD\r\n' "$PROGID" >"$1/MIRTEX.ini"; }

start_host() {
  port=$(mirtex_free_port)
  "$LINUX/bin/cadhost" --progid "$PROGID" --socket-port "$port" "$ROOT/samples/plan.dxf" >"$SCRATCH/host.log" 2>&1 &
  host=$!
  MIRTEX_PIDS="$MIRTEX_PIDS $host"
  wait_for 20 test_call CommandLog || { echo "error: the host did not start" >&2; cat "$SCRATCH/host.log"; exit 1; }
}

# crop_and_time DIR: queues the picks, clicks 切り取り, waits for the
# table file; sets crop_ms. False when no table came within 60 s.
crop_and_time() {
  rm -f "$1/MIRTEX.tsv" "$1/result.txt"
  test_call AnswerPicks "$PICKS" >/dev/null
  t0=$(now_ms)
  click $CROP_X $CROP_Y
  wait_for 60 test -s "$1/MIRTEX.tsv" || return 1
  crop_ms=$(($(now_ms) - t0))
}

start_host
test_call Entities >"$SCRATCH/entities-0.txt"
PICKS=$($CHECK picks "$SCRATCH/entities-0.txt" "$SCRATCH/rect.txt")
echo "picks round the drawing's texts: $PICKS"

# f. The Linux build first: the same crop, for the time. Once as it is (the
# Tesseract reader beside the engine's own) and once with what the Windows
# build has: the own reader alone, through the own forward pass.
LINUX_DIR="$SCRATCH/linux"
mkdir -p "$LINUX_DIR"
cp "$LINUX/bin/MIRTEX" "$LINUX/bin/liboneocr.so" "$LINUX/bin/liboneocr-recognizer.so" \
  "$LINUX/bin/oneocr.onemodel" "$LINUX/bin/qvrise.lsp" "$LINUX_DIR/"
write_ini "$LINUX_DIR"
linux_crop() { # linux_crop NAME [VARIABLE=VALUE...]: sets crop_ms, empty on failure
  name=$1; shift
  crop_ms=""
  env "$@" "$LINUX_DIR/MIRTEX" >>"$SCRATCH/linux.log" 2>&1 &
  linux_mirtex=$!
  MIRTEX_PIDS="$MIRTEX_PIDS $linux_mirtex"
  if wait_for 30 has_main_window; then
    sleep 1 # mapped and drawn before the click
    if crop_and_time "$LINUX_DIR"; then
      ok "Linux crop ($name): table in $crop_ms ms"
      $CHECK table "$SCRATCH/entities-0.txt" "$SCRATCH/rect.txt" "$LINUX_DIR/MIRTEX.tsv" || true
    else
      fail "Linux crop ($name): no table within 60 s"
    fi
  else
    fail "the Linux MIRTEX window did not appear"
  fi
  kill "$linux_mirtex" 2>/dev/null || true
  wait "$linux_mirtex" 2>/dev/null || true
  wait_for 10 sh -c '! xdotool search --onlyvisible --name "^MIRTEX Ver"' || true
}
linux_crop "both readers"
linux_ms=$crop_ms
linux_crop "own reader and pass" MIRTEX_OCR_READER=own MIRTEX_OCR_NETWORK=own
linux_own_ms=$crop_ms

# a. The Windows folder at a path with a space and Japanese characters.
WIN_DIR="$SCRATCH/作業 フォルダ/MIRTEX"
mkdir -p "$WIN_DIR"
cp -r "$WIN/MIRTEX/." "$WIN_DIR/"
write_ini "$WIN_DIR"
wine "$WIN/standin/comstandin.exe" --port "$port" --progid "$PROGID" >"$SCRATCH/standin.log" 2>&1 &
standin=$!
MIRTEX_PIDS="$MIRTEX_PIDS $standin"
wait_for 30 grep -q serving "$SCRATCH/standin.log" || fail "the stand-in did not start"

start_exe() { # the exe from its own folder, as a user starts it
  (cd "$WIN_DIR" && exec wine MIRTEX.exe) >>"$SCRATCH/mirtex-exe.log" 2>&1 &
  exe=$!
  MIRTEX_PIDS="$MIRTEX_PIDS $exe"
  wait_for 60 has_main_window
}
ini_before=$(md5sum "$WIN_DIR/MIRTEX.ini")
t0=$(now_ms)
if start_exe; then
  ok "MIRTEX.exe's window is up after $(($(now_ms) - t0)) ms"
else
  fail "MIRTEX.exe's window did not appear within 60 s"
  exit 1
fi
sleep 2 # drawn
screenshot "$WIN/mirtex-wine.png"

# b. The crop by the export road.
if crop_and_time "$WIN_DIR"; then
  wine_ms=$crop_ms
  ok "crop under Wine: table in $wine_ms ms"
  if $CHECK table "$SCRATCH/entities-0.txt" "$SCRATCH/rect.txt" "$WIN_DIR/MIRTEX.tsv"; then
    ok "the table holds the drawing's texts"
  else
    fail "the table does not hold the drawing's texts"
  fi
else
  wine_ms=""
  fail "crop under Wine: no table within 60 s"
  tail -n 20 "$SCRATCH/host.log"
fi

# c. The text roads, each read back from the host: DXF, direct, LISP.
road() { # road NAME X Y
  test_call Entities >"$SCRATCH/before.txt"
  count=$(grep -o '"type":"TEXT"' "$SCRATCH/before.txt" | wc -l)
  click "$2" "$3"
  rows=$(($(grep -c . "$WIN_DIR/MIRTEX.tsv") - 1))
  more() { [ "$(test_call Entities | grep -o '"type":"TEXT"' | wc -l)" -ge $((count + rows)) ]; }
  wait_for 30 more || true
  sleep 0.5 # nothing more on its way
  test_call Entities >"$SCRATCH/after.txt"
  if $CHECK placed "$SCRATCH/before.txt" "$SCRATCH/after.txt" "$WIN_DIR/MIRTEX.tsv" "$1"; then
    ok "$1: the table's texts are in the drawing"
  else
    fail "$1: the drawing does not hold the table's texts"
  fi
}
road "TEXT 挿入 (DXF)" $INSERT_X $INSERT_Y
road "TEXT 作成 (direct)" $CREATE_X $CREATE_Y
# The LISP road: the host loads only from its trusted folders (SECURELOAD 1).
gdbus call --session --dest "$BUS" --object-path /Documents/1 --method org.mirtex.Automation.Invoke \
  SetVariable "[<'TRUSTEDPATHS'>, <'$WIN_DIR'>]" >/dev/null
click $LISP_X $LISP_Y
road "TEXT 作成 (LISP)" $CREATE_X $CREATE_Y
screenshot "$WIN/mirtex-wine-roads.png" # the table and the memo's lines
# The stand-in gave the host the exe's files by their Linux paths.
for file in MIRTEX.bmp temp.dxf MIRTEX.lsp; do
  if test_call CommandLog | grep -qF "$WIN_DIR/$file"; then
    ok "the host was given $WIN_DIR/$file"
  else
    fail "the host's command log has no $WIN_DIR/$file"
  fi
done

# d. Closed as a user closes it: the settings written beside the exe.
close_window
if wait_for 20 sh -c "! kill -0 $exe"; then ok "MIRTEX.exe ended after its window was closed"; else fail "MIRTEX.exe still runs 20 s after its window was closed"; fi
if [ "$(md5sum "$WIN_DIR/MIRTEX.ini")" != "$ini_before" ] && grep -q '^Left=' "$WIN_DIR/MIRTEX.ini"; then
  ok "MIRTEX.ini written at exit: $(tr -d '\r' <"$WIN_DIR/MIRTEX.ini" | grep -c =) keys"
else
  fail "MIRTEX.ini not written at exit"
fi

# e. No CAD: the crop ends without a message.
kill "$host"
wait "$host" 2>/dev/null || true
wait_for 10 sh -c "! kill -0 $standin" || fail "the stand-in outlived the host"
if start_exe; then
  sleep 1
  xdotool search --onlyvisible --name . | sort >"$SCRATCH/windows-before.txt"
  click $CROP_X $CROP_Y
  sleep 4 # a message box would be up by then
  new=$(xdotool search --onlyvisible --name . | sort | comm -23 - "$SCRATCH/windows-before.txt")
  if [ -n "$new" ]; then
    fail "no CAD: a window appeared: $(for w in $new; do xdotool getwindowname "$w"; done)"
  elif ! kill -0 "$exe" 2>/dev/null; then
    status=0
    wait "$exe" || status=$?
    fail "no CAD: MIRTEX.exe ended (exit status $status)"
    mirtex_wine_quiet <"$SCRATCH/mirtex-exe.log" | tail -n 20
  else
    ok "no CAD: the crop ended without a message, MIRTEX.exe runs on"
  fi
  close_window
  wait_for 20 sh -c "! kill -0 $exe" || fail "MIRTEX.exe still runs 20 s after its window was closed (no CAD)"
else
  fail "MIRTEX.exe's window did not appear the second time"
fi

ratio() { echo "$1 $2" | awk '{printf "%.2f", $1 / $2}'; }
if [ -n "$wine_ms" ] && [ -n "$linux_ms" ] && [ -n "$linux_own_ms" ]; then
  echo "crop to table: Wine $wine_ms ms; Linux $linux_ms ms (both readers), $linux_own_ms ms (own reader and pass)"
  echo "Wine against Linux: $(ratio "$wine_ms" "$linux_ms") and $(ratio "$wine_ms" "$linux_own_ms") (target 2 or less)"
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); the script took $(($(date +%s) - started)) s"
echo "MIRTEX.exe under Wine: $failures failure(s)"
[ $failures -eq 0 ]
