# Shared parts of the end-to-end scripts: a free virtual X display, the staged
# program started and stopped by its PID, real X clicks and drags at design
# coordinates, screenshots, and the design boxes of a layout's nodes. Source it
# after setting DEADLINE (seconds), then call e2e_init.
#
#   e2e_init                       work folder ($work), clock, cleanup on exit
#   e2e_start_display FIRST-LAST   a free display of that range ($display, $xvfb_pid)
#   e2e_start_program DIR PROGRAM [VAR=VALUE...]
#                                  the program from DIR, in the window W x H, its
#                                  output in $work/program.log ($program_pid)
#   alive / stop_program / describe_status STATUS
#   click X Y [XDOTOOL CLICK OPTIONS...]
#   drag X1 Y1 X2 Y2 [STEPS]       mousedown, STEPS moves, mouseup
#   shoot NAME                     the X screen into $work/NAME.xwd
#   layout_boxes LAYOUT [OPTIONS]  appends layout-check's boxes to $work/layout.txt
#   layout_boxes_into FILE LAYOUT [OPTIONS]
#                                  the same into a file of its own (a name used in
#                                  several layouts is then looked up per layout)
#   box NAME [FILE]                "x y w h" of the node (first match), or nothing
#   box_centre NAME [FILE]         "x y" of the middle of its box
#   centre X W                     X + W / 2
#   e2e_login BOXFILE [FUNCTION]   the demo login typed into the login screen whose
#                                  boxes are in BOXFILE; FUNCTION (when given) runs
#                                  once the first field has been clicked
#   e2e_login_by_keys BOXFILE KEYS_BOXFILE
#                                  the demo login entered with the mouse alone: a
#                                  field, then the on-screen keyboard's keys (their
#                                  boxes in KEYS_BOXFILE), then the login button
#   box_path PARENT/.../NAME [FILE]
#                                  "x y w h" of the node reached by names from a node
#                                  of the first name, each next one inside the last
#
# The design area is the whole 1280 x 720 screen (the window fills it), so design
# x is the screen x and design y is H - screen y. On exit the program and the X
# server are stopped by their PIDs, a core the program left in its folder is
# moved into $work, and with CLASSBRIDGE_E2E_KEEP=DIR the files of $work are kept.
# Variables the scripts read: program_state, stopped (how the program ended). The
# library's own names start with e2e_, besides work, display, the PIDs and W, H.

W=${W:-1280}
H=${H:-720}

e2e_init() {
  t0=$(date +%s.%N)
  work="$(mktemp -d)"
  program_state=running
  stopped=-
  program_pid=""
  inferior_pid=""
  xvfb_pid=""
  e2e_program=""
  e2e_program_dir=""
  trap e2e_cleanup EXIT
}

elapsed() { awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN{printf "%.1f", b - a}'; }
time_left() { awk -v e="$(elapsed)" -v d="$DEADLINE" 'BEGIN{exit !(e < d)}'; }

# The program's end as one word: exit-N, or the signal's name (under gdb, the
# signal gdb caught).
describe_status() { # STATUS
  local caught
  caught="$(sed -n 's/^\(Thread .* \)\{0,1\}received signal \(SIG[A-Z0-9]*\).*/\2/p; s/^Program received signal \(SIG[A-Z0-9]*\).*/\1/p; s/^Program terminated with signal \(SIG[A-Z0-9]*\).*/\1/p' \
    "$work/program.log" 2>/dev/null | head -n 1)"
  if [ -n "$caught" ]; then echo "$caught"
  elif [ "$1" -gt 128 ]; then echo "SIG$(kill -l $(($1 - 128)) 2>/dev/null || echo $(($1 - 128)))"
  else echo "exit-$1"
  fi
}

# A core the program left in its folder (the system's pattern is "core" or
# "core.PID" there) goes into the run's files, with its backtrace.
collect_core() {
  local core
  [ -n "$e2e_program_dir" ] || return 0
  for core in "$e2e_program_dir/core" "$e2e_program_dir/core.${program_pid:-x}" "$e2e_program_dir/core.${inferior_pid:-x}"; do
    [ -f "$core" ] || continue
    mv -f "$core" "$work/core"
    if command -v gdb >/dev/null; then
      # The thread that got the signal first, then every thread.
      gdb -q -nx -batch -ex bt -ex "thread apply all bt" "$e2e_program" "$work/core" 2>&1 |
        grep -v '^\[New LWP\|^warning: Section\|^$' >"$work/core-bt.txt" || true
      echo "--- backtrace of the core (core-bt.txt)"; head -n 60 "$work/core-bt.txt"
    fi
    break
  done
}

# Ends the program (SIGTERM, which it takes as a request to quit; SIGKILL after 5 s)
# and records how it ended in $stopped.
stop_program() {
  [ -n "${program_pid:-}" ] || return 0
  if kill -0 "$program_pid" 2>/dev/null; then
    # Under gdb the program is gdb's child: it gets the request itself.
    inferior_pid=""
    [ "${CLASSBRIDGE_E2E_GDB:-0}" = 1 ] && inferior_pid="$(pgrep -P "$program_pid" | head -n 1 || true)"
    kill "${inferior_pid:-$program_pid}" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program_pid" 2>/dev/null; then
      kill -9 "$program_pid" 2>/dev/null || true
      stopped=killed-after-5s
    fi
  fi
  local rc=0
  wait "$program_pid" 2>/dev/null || rc=$?
  program_pid=""
  [ "$stopped" = killed-after-5s ] || stopped="$(describe_status "$rc")"
}

e2e_cleanup() {
  stop_program
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  collect_core
  if [ -n "${CLASSBRIDGE_E2E_KEEP:-}" ]; then
    mkdir -p "$CLASSBRIDGE_E2E_KEEP" && cp -f "$work"/* "$CLASSBRIDGE_E2E_KEEP"/ 2>/dev/null || true
  fi
  [ "$(type -t e2e_extra_cleanup)" = function ] && e2e_extra_cleanup
  rm -rf "$work"
}

# True while the program runs; once it has ended by itself, its status is taken
# and $program_state says how it ended.
alive() {
  kill -0 "$program_pid" 2>/dev/null && ! grep -q "received signal SIG" "$work/program.log" 2>/dev/null && return 0
  local rc=0
  # gdb caught a signal: it prints the backtraces, then ends the program and itself.
  for _ in $(seq 1 300); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  if ! kill -0 "$program_pid" 2>/dev/null; then wait "$program_pid" 2>/dev/null || rc=$?; program_pid=""; fi
  program_state="ended-$(describe_status "$rc")-at-$(elapsed)s"
  return 1
}

# A free display; another test may take the same number at the same moment, so
# the server must still be ours once its socket is there.
e2e_start_display() { # FIRST-LAST
  local range="$1" n
  display=""
  for n in $(seq "${range%-*}" "${range#*-}"); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 "${W}x${H}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X${n}" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    sleep 0.1
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; return 0; fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}

# The program runs from its own folder, as an installation does, with core dumps
# on (where the system allows them). CLASSBRIDGE_E2E_GDB=1 runs it under gdb
# -batch; CLASSBRIDGE_E2E_FULLSCREEN=1 lets it open its window full screen.
e2e_start_program() { # DIR PROGRAM [VAR=VALUE...]
  e2e_program_dir="$1"
  e2e_program="$2"
  shift 2
  local debugger=()
  if [ "${CLASSBRIDGE_E2E_GDB:-0}" = 1 ]; then
    command -v gdb >/dev/null || { echo "CLASSBRIDGE_E2E_GDB=1 needs gdb"; return 1; }
    debugger=(gdb -q -nx -batch -return-child-result
      -ex "set pagination off" -ex "set confirm off"
      -ex "handle SIGPIPE SIGTERM SIGINT SIGALRM SIGCHLD SIGUSR1 SIGUSR2 nostop noprint pass"
      -ex run -ex "thread apply all bt" --args)
  fi
  # libvlc's and SDL_mixer's plugins leak and are unloaded before the leak check
  # runs, so a sanitizer build of the program is run without it (memory errors
  # still end the run); the caller's other sanitizer options are kept.
  local asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  local window=(CLASSBRIDGE_WINDOW="${W}x${H}")
  [ "${CLASSBRIDGE_E2E_FULLSCREEN:-0}" = 1 ] && window=(-u CLASSBRIDGE_WINDOW)
  (ulimit -c unlimited 2>/dev/null || true
   cd "$e2e_program_dir" && exec env "${window[@]}" DISPLAY="$display" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
     ASAN_OPTIONS="$asan" "$@" "${debugger[@]}" "$e2e_program") >"$work/program.log" 2>&1 &
  program_pid=$!
}

shoot() { DISPLAY="$display" xwd -root -silent -out "$work/$1.xwd"; }

_screen_x() { awk "BEGIN{printf \"%d\", $1 + 0.5}"; }
_screen_y() { awk "BEGIN{printf \"%d\", $H - $1 + 0.5}"; }

click() { # design X Y [xdotool click options, e.g. --repeat 2 --delay 150]
  local sx sy
  sx=$(_screen_x "$1"); sy=$(_screen_y "$2")
  shift 2
  DISPLAY="$display" xdotool mousemove --sync "$sx" "$sy" click "$@" 1
  sleep 0.4
}

drag() { # design X1 Y1 X2 Y2 [STEPS]
  local x1 y1 x2 y2 steps=${5:-8} i x y
  x1=$(_screen_x "$1"); y1=$(_screen_y "$2"); x2=$(_screen_x "$3"); y2=$(_screen_y "$4")
  DISPLAY="$display" xdotool mousemove --sync "$x1" "$y1" mousedown 1
  sleep 0.1
  for i in $(seq 1 "$steps"); do
    x=$(awk "BEGIN{printf \"%d\", $x1 + ($x2 - $x1) * $i / $steps}")
    y=$(awk "BEGIN{printf \"%d\", $y1 + ($y2 - $y1) * $i / $steps}")
    DISPLAY="$display" xdotool mousemove --sync "$x" "$y"
    sleep 0.05
  done
  DISPLAY="$display" xdotool mouseup 1
  sleep 0.4
}

centre() { awk "BEGIN{print $1 + $2 / 2}"; }

# layout-check's node boxes of a layout; LAYOUT_CHECK must name the tool.
layout_boxes() { # LAYOUT [layout-check options]
  "$LAYOUT_CHECK" "$@" >>"$work/layout.txt"
}
layout_boxes_into() { # FILE LAYOUT [layout-check options]
  local file="$1"
  shift
  "$LAYOUT_CHECK" "$@" >"$file"
}

box() { # NAME [FILE] -> "x y w h"
  sed -n "s/.* \"$1\" .*box=(\([-0-9.]*\), \([-0-9.]*\), \([0-9.]*\) x \([0-9.]*\)).*/\1 \2 \3 \4/p" "${2:-$work/layout.txt}" | head -n 1
}
box_centre() { # NAME [FILE] -> "x y"
  box "$@" | awk '{ printf "%g %g\n", $1 + $3 / 2, $2 + $4 / 2 }'
}
# layout-check ends each line with the node's place as child numbers
# ([root/1/0]): a name inside another is a line whose place starts with the
# other's place.
box_path() { # PARENT/.../NAME [FILE] -> "x y w h"
  awk -v path="$1" '
    BEGIN { n = split(path, names, "/"); at = 1; prefix = "" }
    {
      if (at > n) next
      if (index($0, "\"" names[at] "\"") == 0) next
      place = $0; sub(/.*\[/, "", place); sub(/\].*/, "", place)
      if (prefix != "" && index(place, prefix "/") != 1) next
      prefix = place
      if (at == n) {
        if (match($0, /box=\([-0-9.]+, [-0-9.]+, [0-9.]+ x [0-9.]+\)/)) {
          b = substr($0, RSTART + 5, RLENGTH - 6); gsub(/,/, "", b); sub(/ x /, " ", b); print b
        }
      }
      at++
    }' "${2:-$work/layout.txt}"
}

# The demo login: each field is clicked (which opens the on-screen keyboard),
# typed into with real key events and the keyboard closed by a touch on its
# background (top right, away from the key panel and the widgets), then the login
# button. A function given runs after the first click (the login walk checks there
# that the keyboard opened); it may fail the run.
e2e_login() { # BOXFILE [FUNCTION]
  local file="$1" after="${2:-}" ux uy uw uh px py pw ph lx ly lw lh
  read -r ux uy uw uh <<<"$(box UserName "$file")"
  read -r px py pw ph <<<"$(box PassWord "$file")"
  read -r lx ly lw lh <<<"$(box LoginBtn "$file")"
  DISPLAY="$display" xdotool search --name Classbridge windowfocus >/dev/null 2>&1 || true
  click "$(awk "BEGIN{print $ux + 40}")" "$(centre "$uy" "$uh")"
  [ -z "$after" ] || "$after"
  DISPLAY="$display" xdotool type --delay 60 teacher
  sleep 0.3
  click 1100 560
  click "$(awk "BEGIN{print $px + 40}")" "$(centre "$py" "$ph")"
  DISPLAY="$display" xdotool type --delay 60 1234
  sleep 0.3
  click 1100 560
  shoot typed
  click "$(centre "$lx" "$lw")" "$(centre "$ly" "$lh")"
}

# The same login with the mouse alone. The n-th letter key "KeyBtn<n>" gives the
# n-th letter, "KeyBtn28" to "KeyBtn31" the digits 1 to 4.
e2e_key_for() { # CHARACTER -> key name
  case "$1" in
    [a-z]) echo "KeyBtn$(( $(printf '%d' "'$1") - 96 ))" ;;
    [1-4]) echo "KeyBtn$(( $1 + 27 ))" ;;
    *) return 1 ;;
  esac
}
e2e_type_by_keys() { # TEXT KEYS_BOXFILE
  local text="$1" file="$2" i key c
  for ((i = 0; i < ${#text}; i++)); do
    key="$(e2e_key_for "${text:i:1}")" || return 1
    c="$(box_centre "$key" "$file")"
    [ -n "$c" ] || return 1
    # shellcheck disable=SC2086
    click $c
    sleep 0.15
  done
}
e2e_login_by_keys() { # BOXFILE KEYS_BOXFILE
  local file="$1" keys="$2" ux uy uw uh px py pw ph lx ly lw lh
  read -r ux uy uw uh <<<"$(box UserName "$file")"
  read -r px py pw ph <<<"$(box PassWord "$file")"
  read -r lx ly lw lh <<<"$(box LoginBtn "$file")"
  click "$(awk "BEGIN{print $ux + 40}")" "$(centre "$uy" "$uh")"
  sleep 0.5
  e2e_type_by_keys teacher "$keys" || return 1
  click 1100 560
  sleep 0.3
  click "$(awk "BEGIN{print $px + 40}")" "$(centre "$py" "$ph")"
  sleep 0.5
  e2e_type_by_keys 1234 "$keys" || return 1
  click 1100 560
  sleep 0.3
  shoot typed
  click "$(centre "$lx" "$lw")" "$(centre "$ly" "$lh")"
}
