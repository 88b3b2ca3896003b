# Sourced by the demo: the CAD host's window goes to the left of the screen and
# MIRTEX's main window, which stays on top, to the right of it, so that the
# drawing is not hidden. Needs DISPLAY, xdotool and xdpyinfo.

# mirtex_place_beside HOST_WINDOW MIRTEX_WINDOW (X window ids)
mirtex_place_beside() {
  size=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
  screen_w=${size% *}
  screen_h=${size#* }
  mirtex_w=$(xdotool getwindowgeometry "$2" | sed -n 's/.*Geometry: *\([0-9]*\)x.*/\1/p')
  frame=16  # room for a window frame's side; its title bar takes two
  xdotool windowmove --sync "$2" $((screen_w - mirtex_w - frame)) $((2 * frame))
  xdotool windowsize --sync "$1" $((screen_w - mirtex_w - 4 * frame)) $((screen_h - 4 * frame))
  xdotool windowmove --sync "$1" "$frame" $((2 * frame))
}
