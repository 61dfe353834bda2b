# Sourced by the scripts that need a virtual X server: start_xvfb SIZE FIRST starts one of SIZE
# (e.g. 800x600) on a display from FIRST to FIRST+99, waits until it answers, exports DISPLAY,
# and leaves its pid in $xvfb for the caller's EXIT trap.
start_xvfb() {
  local display=:$(($2 + RANDOM % 100))
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp &
  xvfb=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo -display "$display" >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; return 1; }
  export DISPLAY=$display
}
