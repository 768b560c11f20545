#!/usr/bin/env bash
# Starts a virtual X server with a screen that is not 16:9, opens the probe's real
# window on it, takes the X server's own screenshot and checks the letterboxing.
set -euo pipefail
probe="$1"
work="$(mktemp -d)"
trap 'kill "${probe_pid:-0}" "${xvfb_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
W=900; H=900

# The server picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "the X server did not start"; cat "$work/xvfb.log"; exit 1; }
display=":$(tr -d '[:space:]' < "$work/display")"

DISPLAY="$display" SDL_AUDIODRIVER=dummy CLASSBRIDGE_WINDOW="${W}x${H}" \
  "$probe" --run "$work/ready" >"$work/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq 1 200); do [ -e "$work/ready" ] && break; sleep 0.05; done
[ -e "$work/ready" ] || { echo "the window never drew"; cat "$work/probe.log"; exit 1; }
sleep 0.3

DISPLAY="$display" xwd -root -silent -out "$work/shot.xwd"
"$probe" --check "$work/shot.xwd" "$W" "$H"
