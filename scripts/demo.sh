#!/bin/sh
# Installs what is missing, builds, then starts the reference CAD host with the
# sample drawing and MIRTEX aimed at it (the host serves MIRTEX's default
# ProgID), MIRTEX beside the drawing. Without a display both run on a private
# Xvfb.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
. scripts/desktop.sh
. scripts/demo-layout.sh
mirtex_start_desktop
./build/bin/cadhost samples/plan.dxf &
MIRTEX_PIDS="$MIRTEX_PIDS $!"
host=$(timeout 20 xdotool search --sync --onlyvisible --name '^cadhost$' | head -n 1) || true
./build/bin/MIRTEX &
mirtex=$!
MIRTEX_PIDS="$MIRTEX_PIDS $mirtex"
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^MIRTEX Ver' | head -n 1) || true
# The placing is a courtesy: without it both windows still work.
if [ -n "$host" ] && [ -n "$window" ]; then mirtex_place_beside "$host" "$window" || true; fi
wait "$mirtex"
