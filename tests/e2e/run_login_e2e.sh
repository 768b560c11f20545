#!/usr/bin/env bash
# The program from its staged folder, end to end under a virtual X server: the
# login screen comes up in a 1280 x 720 window, the demo user "teacher" logs in
# with "1234" through real X mouse and key events, and the login movie plays.
#
#   run_login_e2e.sh STAGED_PROGRAM LAYOUT_CHECK SHOT_CHECK
#
# STAGED_PROGRAM is build/<dir>/Classbridge/Classbridge; LAYOUT_CHECK the built
# layout-check (it reads the boxes of the login screen's widgets from the staged
# "LoginScene.csb", so clicks and checks follow the layout); SHOT_CHECK the
# screenshot checker tests/e2e/shot_check. Needs Xvfb, xwd and xdotool. The whole
# run is bounded (DEADLINE seconds) and the script stops the program itself.
# With CLASSBRIDGE_E2E_KEEP=DIR the screenshots and logs are kept in DIR.
set -euo pipefail
program="$(readlink -f "$1")"
layout_check="$2"
shot_check="$3"
stage="$(dirname "$program")"
DEADLINE=${DEADLINE:-60}
W=1280; H=720
start=$SECONDS

work="$(mktemp -d)"
cleanup() {
  if [ -n "${program_pid:-}" ]; then
    kill "$program_pid" 2>/dev/null || true
    for _ in $(seq 1 20); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$program_pid" 2>/dev/null || true
  fi
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -n "${CLASSBRIDGE_E2E_KEEP:-}" ]; then
    mkdir -p "$CLASSBRIDGE_E2E_KEEP" && cp -f "$work"/* "$CLASSBRIDGE_E2E_KEEP"/ 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  echo "--- program log (last 40 lines)"; tail -n 40 "$work/program.log" 2>/dev/null || true
  exit 1
}
time_left() { [ $((SECONDS - start)) -lt "$DEADLINE" ]; }

[ -x "$program" ] || fail "no staged program at $program"

# The design boxes (x, y, w, h from the bottom-left corner) of the widgets used.
"$layout_check" "$stage/res/csb/LoginScene.csb" --root "$stage/res" >"$work/layout.txt" || fail "layout-check failed"
"$layout_check" "$stage/res/csb/KeyBordLayer.csb" --root "$stage/res" >>"$work/layout.txt" || fail "layout-check failed"
box() { # NAME -> "x y w h"
  sed -n "s/.* \"$1\" .*box=(\([-0-9.]*\), \([-0-9.]*\), \([0-9.]*\) x \([0-9.]*\)).*/\1 \2 \3 \4/p" "$work/layout.txt" | head -n 1
}
read -r lx ly lw lh <<<"$(box LoginBtn)"
read -r ux uy uw uh <<<"$(box UserName)"
read -r px py pw ph <<<"$(box PassWord)"
read -r kx ky kw kh <<<"$(box BgImg)"
[ -n "${lh:-}" ] && [ -n "${uh:-}" ] && [ -n "${ph:-}" ] && [ -n "${kh:-}" ] ||
  fail "LoginBtn, UserName, PassWord or BgImg missing from the layouts"

# The screen is exactly the window, so design x is the screen x and design y is
# H - screen y.
click() { # design X Y
  local sx sy
  sx=$(awk "BEGIN{printf \"%d\", $1 + 0.5}"); sy=$(awk "BEGIN{printf \"%d\", $H - $2 + 0.5}")
  DISPLAY="$display" xdotool mousemove --sync "$sx" "$sy" click 1
  sleep 0.4
}
centre() { awk "BEGIN{print $1 + $2 / 2}"; }

# A free display; another test may take the same number at the same moment, so
# the server must still be ours once its socket is there.
display=""
for n in $(seq 151 220); do
  [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
  Xvfb ":$n" -screen 0 "${W}x${H}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${n}" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep 0.1
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$display" ] || fail "no X display could be started"

# The program runs from its own folder, as an installation does.
(cd "$stage" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy CLASSBRIDGE_WINDOW="${W}x${H}" \
   ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$program") >"$work/program.log" 2>&1 &
program_pid=$!

shoot() { DISPLAY="$display" xwd -root -silent -out "$work/$1.xwd"; }

# 1. The login screen (after the loading screen of its entry animations).
up=0
while time_left; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the login screen"
  sleep 0.5
  shoot login
  if "$shot_check" login "$work/login.xwd" "$lx" "$ly" "$lw" "$lh" >"$work/login-check.txt" 2>&1; then up=1; break; fi
done
cat "$work/login-check.txt"
[ "$up" = 1 ] || fail "the login screen did not come up within ${DEADLINE} s"
echo "login screen up after $((SECONDS - start)) s"
sleep 1   # let the entry animations settle
shoot login

# 2. Log in: each field is clicked (which opens the on-screen keyboard), typed
# into with real key events and the keyboard closed by a touch on its background
# (top right, away from the key panel and the widgets), then the login button.
DISPLAY="$display" xdotool search --name Classbridge windowfocus >/dev/null 2>&1 || true
away_x=1100; away_y=560
click "$(awk "BEGIN{print $ux + 40}")" "$(centre "$uy" "$uh")"
opened=0
for _ in $(seq 1 20); do
  shoot keyboard
  if "$shot_check" keyboard "$work/keyboard.xwd" "$work/login.xwd" "$kx" "$ky" "$kw" "$kh" >"$work/keyboard-check.txt" 2>&1; then
    opened=1; break
  fi
  sleep 0.25
done
cat "$work/keyboard-check.txt"
[ "$opened" = 1 ] || fail "the on-screen keyboard did not open"
DISPLAY="$display" xdotool type --delay 60 teacher
sleep 0.3
click "$away_x" "$away_y"
click "$(awk "BEGIN{print $px + 40}")" "$(centre "$py" "$ph")"
DISPLAY="$display" xdotool type --delay 60 1234
sleep 0.3
click "$away_x" "$away_y"
shoot typed
click "$(centre "$lx" "$lw")" "$(centre "$ly" "$lh")"

# 3. The movie plays.
playing=0
while time_left; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the movie played"
  sleep 0.5
  shoot movie
  if "$shot_check" movie "$work/movie.xwd" "$work/login.xwd" >"$work/movie-check.txt" 2>&1; then playing=1; break; fi
done
cat "$work/movie-check.txt"
[ "$playing" = 1 ] || fail "no movie on screen within ${DEADLINE} s of the start"
echo "movie playing after $((SECONDS - start)) s"
echo "PASSED"
