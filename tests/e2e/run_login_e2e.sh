#!/usr/bin/env bash
# The program from its staged folder, end to end under a virtual X server: the
# login screen comes up in a 1280 x 720 window, the demo user "teacher" logs in
# with "1234" through real X mouse and key events, and the login movie plays (on
# request also to its end, and on after it).
#
#   run_login_e2e.sh STAGED_PROGRAM LAYOUT_CHECK SHOT_CHECK
#
# STAGED_PROGRAM is build/<dir>/Classbridge/Classbridge; LAYOUT_CHECK the built
# layout-check (it reads the boxes of the login screen's widgets from the staged
# "LoginScene.csb", so clicks and checks follow the layout); SHOT_CHECK the
# screenshot checker tests/e2e/shot_check. Needs Xvfb, xwd and xdotool. The whole
# run is bounded (DEADLINE seconds, default 60) and the script stops the program
# itself. The program must not end before that: if it does, the run fails with its
# exit status or the signal that ended it; asked to quit (SIGTERM), it must say so
# in its log and end within 5 s with status 0. Core dumps are enabled; a core the
# program leaves in its folder is moved into the run's files, with its backtrace
# in core-bt.txt when gdb is installed.
#
# Options, from the environment:
#   CLASSBRIDGE_E2E_KEEP=DIR   the screenshots, the program log and any core are kept in DIR
#   CLASSBRIDGE_E2E_AFTER=S    after the movie shows, wait for it to leave the screen
#                              (within DEADLINE) and S seconds more, with the program
#                              alive all that time
#   CLASSBRIDGE_E2E_RUNS=N     the whole run N times (CLASSBRIDGE_E2E_JOBS at a time,
#                              default 1), each with its own X server; a table of the
#                              runs at the end, each run's files in DIR/run-NN with KEEP;
#                              fails when any run failed. Parallel runs share the
#                              program's folder, and so the name of a core left there
#   CLASSBRIDGE_E2E_DISPLAYS=FIRST-LAST
#                              the X display numbers to choose from (default 151-220)
#   CLASSBRIDGE_E2E_FULLSCREEN=1
#                              the program opens its window as in a classroom, full
#                              screen (the X screen is 1280 x 720 all the same)
#   CLASSBRIDGE_E2E_GDB=1      the program runs under gdb -batch: a fatal signal
#                              stops it and the backtraces of all its threads go to
#                              the program log
#
# A run ends with one line "RESULT key=value ..." (times in seconds from the start).
set -euo pipefail
script="$(readlink -f "${BASH_SOURCE[0]}")"

# ---- N runs: this same script once per run, then the table ----
runs=${CLASSBRIDGE_E2E_RUNS:-1}
if [ "$runs" -gt 1 ]; then
  jobs=${CLASSBRIDGE_E2E_JOBS:-1}
  keep=${CLASSBRIDGE_E2E_KEEP:-}
  results="$(mktemp -d)"
  trap 'rm -rf "$results"' EXIT
  one_run() { # NUMBER ARGS...
    local n=$1; shift
    local tag; tag=$(printf 'run-%02d' "$n")
    local rc=0
    CLASSBRIDGE_E2E_RUNS=1 CLASSBRIDGE_E2E_KEEP="${keep:+$keep/$tag}" "$script" "$@" >"$results/$tag.out" 2>&1 || rc=$?
    echo "$rc" >"$results/$tag.rc"
    echo "$tag: $(grep '^RESULT ' "$results/$tag.out" | tail -n 1 || echo "no result line, exit $rc")"
  }
  running=0
  for n in $(seq 1 "$runs"); do
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
    one_run "$n" "$@" &
    running=$((running + 1))
  done
  wait
  failed=0
  printf '\n%-7s %-7s %-22s %-8s %-8s %-10s %-10s %s\n' run result "program" movie end "alive" stopped duration
  for n in $(seq 1 "$runs"); do
    tag=$(printf 'run-%02d' "$n")
    line="$(grep '^RESULT ' "$results/$tag.out" | tail -n 1 || true)"
    field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
    [ "$(cat "$results/$tag.rc")" = 0 ] && verdict=passed || { verdict=FAILED; failed=$((failed + 1)); }
    printf '%-7s %-7s %-22s %-8s %-8s %-10s %-10s %s\n' "$n" "$verdict" "$(field program)" "$(field movie)" \
      "$(field end)" "$(field alive_after_end)" "$(field stopped)" "$(field duration)"
  done
  for n in $(seq 1 "$runs"); do
    tag=$(printf 'run-%02d' "$n")
    [ "$(cat "$results/$tag.rc")" = 0 ] && continue
    echo; echo "===== $tag"; cat "$results/$tag.out"
  done
  echo; echo "$runs runs, $failed failed (program: running = until the test asked it to quit;"
  echo "movie, end: seconds from the start to the movie shown and gone; alive: seconds after the end)"
  [ "$failed" = 0 ]
  exit
fi

# ---- one run ----
program_file="$(readlink -f "$1")"
LAYOUT_CHECK="$2"
shot_check="$3"
DEADLINE=${DEADLINE:-60}
AFTER=${CLASSBRIDGE_E2E_AFTER:-}
source "$(dirname "$script")/lib.sh"
e2e_init
# What the summary line reports besides the program's state.
movie_at=-; end_at=-; alive_after_end=-

result() { # VERDICT
  echo "RESULT verdict=$1 program=$program_state movie=$movie_at end=$end_at alive_after_end=$alive_after_end stopped=$stopped duration=$(elapsed)"
}
fail() {
  echo "FAILED: $*"
  echo "--- program log (last 40 lines)"; tail -n 40 "$work/program.log" 2>/dev/null || true
  [ "$program_state" = running ] || collect_core
  stop_program
  result failed
  exit 1
}
ended() { # WHEN
  fail "the program ended by itself $1 ($program_state)"
}

[ -x "$program_file" ] || fail "no staged program at $program_file"
staged="$(dirname "$program_file")"

# The design boxes (x, y, w, h from the bottom-left corner) of the widgets used.
layout_boxes "$staged/res/csb/LoginScene.csb" --root "$staged/res" || fail "layout-check failed"
layout_boxes "$staged/res/csb/KeyBordLayer.csb" --root "$staged/res" || fail "layout-check failed"
read -r lx ly lw lh <<<"$(box LoginBtn)"
read -r kx ky kw kh <<<"$(box BgImg)"
[ -n "${lh:-}" ] && [ -n "$(box UserName)" ] && [ -n "$(box PassWord)" ] && [ -n "${kh:-}" ] ||
  fail "LoginBtn, UserName, PassWord or BgImg missing from the layouts"

e2e_start_display "${CLASSBRIDGE_E2E_DISPLAYS:-151-220}" || fail "no X display could be started"
e2e_start_program "$staged" "$program_file" || fail "the program could not be started"

# 1. The login screen (after the loading screen of its entry animations).
up=0
while time_left; do
  alive || ended "before the login screen"
  sleep 0.5
  shoot login
  if "$shot_check" login "$work/login.xwd" "$lx" "$ly" "$lw" "$lh" >"$work/login-check.txt" 2>&1; then up=1; break; fi
done
cat "$work/login-check.txt"
[ "$up" = 1 ] || fail "the login screen did not come up within ${DEADLINE} s"
echo "login screen up after $(elapsed) s"
sleep 1   # let the entry animations settle
shoot login

# 2. Log in; the on-screen keyboard must open on the first field.
keyboard_opened() {
  local opened=0
  for _ in $(seq 1 20); do
    shoot keyboard
    if "$shot_check" keyboard "$work/keyboard.xwd" "$work/login.xwd" "$kx" "$ky" "$kw" "$kh" >"$work/keyboard-check.txt" 2>&1; then
      opened=1; break
    fi
    sleep 0.25
  done
  cat "$work/keyboard-check.txt"
  [ "$opened" = 1 ] || fail "the on-screen keyboard did not open"
}
e2e_login "$work/layout.txt" keyboard_opened

# 3. The movie plays.
playing=0
while time_left; do
  alive || ended "before the movie played"
  sleep 0.5
  shoot movie
  if "$shot_check" movie "$work/movie.xwd" "$work/login.xwd" >"$work/movie-check.txt" 2>&1; then playing=1; break; fi
done
cat "$work/movie-check.txt"
[ "$playing" = 1 ] || fail "no movie on screen within ${DEADLINE} s of the start"
movie_at=$(elapsed)
echo "movie playing after $movie_at s"

# 4. On request: the movie ends, the next screen follows and the program keeps
# running for AFTER seconds.
if [ -n "$AFTER" ]; then
  gone=0
  while time_left; do
    alive || ended "while the movie played"
    sleep 0.25
    shoot after
    if "$shot_check" ended "$work/after.xwd" >"$work/after-check.txt" 2>&1; then gone=1; break; fi
  done
  cat "$work/after-check.txt"
  [ "$gone" = 1 ] || fail "the movie did not leave the screen within ${DEADLINE} s of the start"
  end_at=$(elapsed)
  echo "movie gone after $end_at s"
  until awk -v a="$end_at" -v e="$(elapsed)" -v s="$AFTER" 'BEGIN{exit !(e - a >= s)}'; do
    alive || { alive_after_end=$(awk -v a="$end_at" -v e="$(elapsed)" 'BEGIN{printf "%.1f", e - a}'); ended "${alive_after_end} s after the movie"; }
    sleep 0.1
  done
  alive_after_end=$(awk -v a="$end_at" -v e="$(elapsed)" 'BEGIN{printf "%.1f", e - a}')
  shoot next
  echo "still running ${alive_after_end} s after the movie"
fi
stop_program
echo "asked to quit: $stopped"
[ "$stopped" = exit-0 ] || fail "the program did not quit cleanly when asked ($stopped)"
grep -q "asked to quit" "$work/program.log" || fail "the program did not log why it ended"
result passed
echo "PASSED"
