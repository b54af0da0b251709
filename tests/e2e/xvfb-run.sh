#!/bin/bash
# Runs one command under its own Xvfb server on a free display number, then
# stops that server. Used by the tests that open real windows.
#   xvfb-run.sh COMMAND [ARGS...]
set -u
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
# -displayfd lets the server pick a free display and tell us which.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
read -r -t 20 display <"$fifo_dir/display" || { echo "xvfb-run.sh: Xvfb did not start" >&2; cat "$fifo_dir/xvfb.log" >&2; kill "$xvfb_pid" 2>/dev/null; exit 1; }
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
