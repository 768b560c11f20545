#!/usr/bin/env bash
# The classroom road end to end under a virtual X server, with real X mouse and
# key events: login, the login movie, grade choice (with the demo course server,
# or with none in reach), lecture choice, the roll call, grouping, the lesson hub
# and its settings drawer, until the drawer's exit ends the program.
#
#   run_road_e2e.sh server|noserver STAGED_PROGRAM LAYOUT_CHECK LAYOUT_PREVIEW SHOT_CHECK COURSESERVER CA_FOLDER REPOSITORY
#
# STAGED_PROGRAM is build/<dir>/Classbridge/Classbridge; the program runs from a
# temporary copy of its folder with an empty NetRes. Screens are recognised by
# comparing design boxes of the X screenshots with the same boxes of pictures that
# LAYOUT_PREVIEW draws from the staged layouts in this run (SHOT_CHECK match and
# differs), or with earlier shots. "server": the built COURSESERVER is started
# through scripts/courseserver.sh on a free port with --state CA_FOLDER (the folder
# whose ca.pem the build trusts), the program is pointed at it with
# CLASSBRIDGE_COURSE_SERVER, the movie plays to its end, and the server's log must
# show the five course-list requests answered with 200. "noserver":
# CLASSBRIDGE_COURSE_SERVER names a loopback port where nothing listens, the movie
# is skipped with its control, and the "HttpStr1" box is closed. At the end the
# copy's res/Demo/ must be byte-identical to the staged one.
#
# The run is bounded (DEADLINE seconds, default 180). The program runs with the
# build's sanitizers: a memory error ends it, which fails the run with its log's
# tail. CLASSBRIDGE_E2E_KEEP=DIR keeps the screenshots, previews and logs;
# CLASSBRIDGE_E2E_DISPLAYS=FIRST-LAST the X displays to choose from (default 221-290).
set -euo pipefail
script="$(readlink -f "${BASH_SOURCE[0]}")"
mode="$1"
program_file="$(readlink -f "$2")"
LAYOUT_CHECK="$3"
layout_preview="$4"
shot_check="$5"
server="$6"
ca_folder="$7"
repo="$8"
DEADLINE=${DEADLINE:-180}
source "$(dirname "$script")/lib.sh"
source "$repo/scripts/courseserver.sh"
e2e_init
e2e_extra_cleanup() { courseserver_stop "${COURSESERVER_PID:-}"; }
step_name="start"

fail() {
  echo "FAILED at \"$step_name\": $*"
  echo "--- program log (last 40 lines)"; tail -n 40 "$work/program.log" 2>/dev/null || true
  [ -f "$work/server.log" ] && { echo "--- server log"; tail -n 20 "$work/server.log"; }
  stop_program
  echo "RESULT verdict=failed mode=$mode step=$step_name program=$program_state stopped=$stopped duration=$(elapsed)"
  exit 1
}
step() { step_name="$1"; echo "[$(elapsed) s] $1"; }

[ "$mode" = server ] || [ "$mode" = noserver ] || fail "the mode is server or noserver, not $mode"
[ -x "$program_file" ] || fail "no staged program at $program_file"
staged="$(dirname "$program_file")"

# ---- the program's copy, its layouts' boxes and their previews ----
copy="$work/program"
cp -a "$staged" "$copy"
find "$copy/res/NetRes" -mindepth 1 ! -name .keep -exec rm -rf {} + 2>/dev/null || true
demo_listing() { (cd "$1/res/Demo" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
demo_listing "$staged" >"$work/demo-before.txt"

csb="$copy/res/csb"
for layout in LoginScene KeyBordLayer GradeScene LectureDemo SignScene GroupScene MainScene NavLayer BaseLayer \
              PopupLayer Tips; do
  layout_boxes_into "$work/$layout.boxes" "$csb/$layout.csb" --root "$copy/res" || fail "layout-check of $layout failed"
done
# The closed drawer lies off the design area, which layout-check reports.
layout_boxes_into "$work/TabLayer.boxes" "$csb/TabLayer.csb" --root "$copy/res" || true
[ -n "$(box SetBtn "$work/TabLayer.boxes")" ] || fail "layout-check of TabLayer gave no boxes"
layout_boxes_into "$work/TabLayer-open.boxes" "$csb/TabLayer.csb" --root "$copy/res" --clip SetOpen ||
  fail "layout-check --clip SetOpen failed"
preview() { # NAME LAYOUT [OPTIONS]
  local name="$1" layout="$2"
  shift 2
  "$layout_preview" "$csb/$layout.csb" "$work/preview-$name.png" --root "$copy/res" "$@" >>"$work/previews.log" 2>&1 ||
    fail "layout-preview of $layout failed"
}
preview grade GradeScene
preview lectures LectureDemo
preview tips Tips
preview sign SignScene
preview group GroupScene --show GroupPanel2
preview nav NavLayer
preview tab TabLayer
preview break PopupLayer --show PopupPanel1

# ---- checks ----
# Waits until SHOT_CHECK MODE of a fresh screenshot holds for the box, taken
# INSET design units inside the node's box (which leaves out the see-through
# corners of a rounded button: a preview draws them on black). A match allows a
# mean difference of 16 per channel, a difference must exceed 8: a page or a
# group filled with pupils changes part of its box only.
wait_box() { # match|differs REFERENCE BOXNAME BOXFILE [SECONDS [INSET]]
  local how="$1" ref="$2" name="$3" file="$4" limit="${5:-20}" inset="${6:-0}" b start tolerance=16
  [ "$how" = differs ] && tolerance=8
  b="$(box "$name" "$file" | awk -v i="$inset" '{ printf "%g %g %g %g", $1 + i, $2 + i, $3 - 2 * i, $4 - 2 * i }')"
  [ -n "$b" ] || fail "no box of $name in $(basename "$file")"
  start=$(elapsed)
  while time_left; do
    alive || fail "the program ended by itself ($program_state)"
    shoot now
    # shellcheck disable=SC2086
    if "$shot_check" "$how" "$work/now.xwd" "$ref" $b "$tolerance" >"$work/check.txt" 2>&1; then
      cat "$work/check.txt"
      return 0
    fi
    awk -v s="$start" -v e="$(elapsed)" -v l="$limit" 'BEGIN{exit !(e - s < l)}' || break
    sleep 0.3
  done
  cat "$work/check.txt"
  fail "$name does not $how $(basename "$ref") within ${limit} s"
}
click_box() { # BOXNAME BOXFILE [xdotool click options]
  local name="$1" file="$2" c
  shift 2
  c="$(box_centre "$name" "$file")"
  [ -n "$c" ] || fail "no box of $name in $(basename "$file")"
  # shellcheck disable=SC2086
  click $c "$@"
}
keep_shot() { cp -f "$work/now.xwd" "$work/$1.xwd"; }

# ---- the course server, or a port where nothing listens ----
if [ "$mode" = server ]; then
  mkdir -p "$ca_folder"
  courseserver_start "$server" "$work/server.log" --demo "$copy/res/Demo" --state "$ca_folder" --port 0 ||
    fail "the course server did not start: $COURSESERVER_LAST_LINE"
  course_address="$COURSESERVER_URL"
else
  course_address=""
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then course_address="https://127.0.0.1:$port"; break; fi
  done
  [ -n "$course_address" ] || fail "no closed loopback port found"
fi

e2e_start_display "${CLASSBRIDGE_E2E_DISPLAYS:-221-290}" || fail "no X display could be started"
e2e_start_program "$copy" "$copy/Classbridge" CLASSBRIDGE_COURSE_SERVER="$course_address" ||
  fail "the program could not be started"

# 1. Login, as the login walk does.
step login
read -r lx ly lw lh <<<"$(box LoginBtn "$work/LoginScene.boxes")"
up=0
while time_left; do
  alive || fail "the program ended by itself ($program_state)"
  sleep 0.5
  shoot login
  if "$shot_check" login "$work/login.xwd" "$lx" "$ly" "$lw" "$lh" >"$work/check.txt" 2>&1; then up=1; break; fi
done
[ "$up" = 1 ] || { cat "$work/check.txt"; fail "the login screen did not come up"; }
sleep 1
e2e_login "$work/LoginScene.boxes"

# 2. The movie: played to its end, or skipped with its control (a first touch
# shows the controls).
step movie
playing=0
while time_left; do
  alive || fail "the program ended by itself ($program_state)"
  sleep 0.3
  shoot movie
  if "$shot_check" movie "$work/movie.xwd" "$work/login.xwd" >"$work/check.txt" 2>&1; then playing=1; break; fi
done
[ "$playing" = 1 ] || { cat "$work/check.txt"; fail "the movie did not play"; }
if [ "$mode" = noserver ]; then
  click 640 360
  click 1166 658
fi

# 3. Grade choice: five answered requests, or the unreachable server's box.
step "grade choice"
if [ "$mode" = server ]; then
  for _ in $(seq 1 100); do
    [ "$(grep -c 'getCourse grade=[1-5] status=200' "$work/server.log" || true)" -ge 5 ] && break
    alive || fail "the program ended by itself ($program_state)"
    sleep 0.3
  done
  for grade in 1 2 3 4 5; do
    grep -q "getCourse grade=$grade status=200" "$work/server.log" || fail "no answered course request of grade $grade"
  done
  [ "$(grep -c 'getCourse' "$work/server.log")" = 5 ] || fail "not exactly five course requests"
else
  wait_box match "$work/preview-tips.png" Button1 "$work/Tips.boxes" 30
  keep_shot road-box
  click_box Button1 "$work/Tips.boxes"
fi
wait_box match "$work/preview-grade.png" GradeBtn1 "$work/GradeScene.boxes" 30
keep_shot road-grade

# 4. Grade 1, then its first lecture.
step "lecture choice"
click_box GradeBtn1 "$work/GradeScene.boxes"
wait_box differs "$work/preview-lectures.png" Lecture1 "$work/LectureDemo.boxes"
keep_shot road-lectures
click_box Lecture1 "$work/LectureDemo.boxes"

# 5. The roll call: a double click, a drag onto the ship, everyone else at once.
step "roll call"
wait_box match "$work/preview-sign.png" OneKeySignBtn "$work/SignScene.boxes" 30
click_box IconFrame1 "$work/SignScene.boxes" --repeat 2 --delay 150
sleep 0.6
read -r fx fy <<<"$(box_centre IconFrame1 "$work/SignScene.boxes")"
read -r sx sy <<<"$(box_centre ShipBgImg "$work/SignScene.boxes")"
drag "$fx" "$fy" "$sx" "$sy" 8
shoot road-rollcall
click_box OneKeySignBtn "$work/SignScene.boxes"
wait_box match "$work/preview-sign.png" Image5 "$work/SignScene.boxes" 10
click_box ConfirmBtn "$work/SignScene.boxes"
sleep 1
shoot road-rollcall-sail
wait_box match "$work/preview-group.png" RandomBtn "$work/GroupScene.boxes" 5

# 6. Grouping: one pupil dragged into group 1, then Random, then Confirm.
step grouping
read -r ix iy <<<"$(box_centre ListPos1 "$work/GroupScene.boxes")"
read -r gx gy <<<"$(box_centre GroupBg1 "$work/GroupScene.boxes")"
drag "$ix" "$iy" "$gx" "$gy" 8
click_box RandomBtn "$work/GroupScene.boxes"
wait_box differs "$work/preview-group.png" GroupBg1 "$work/GroupScene.boxes" 5
keep_shot road-grouping
click_box ConfirmBtn "$work/GroupScene.boxes"

# 7. The hub, once its loading screen has gone: the section bar and the drawer's
# handle as drawn (the tabs right of the highlighted review); a page, the answer page, back up, the next page.
step hub
wait_box match "$work/preview-nav.png" NavBtn6 "$work/NavLayer.boxes" 30 8
wait_box match "$work/preview-tab.png" SetBtn "$work/TabLayer.boxes" 5 8
# The board area between the section bar and the ledge, where pages show.
board="$work/board.boxes"
printf 'Layout "Board" tag=-1 box=(60, 100, 1160 x 460) touch=off visible=yes  [board]\n' >"$board"
shoot hub
click_box NavBtn3 "$work/NavLayer.boxes"
wait_box differs "$work/hub.xwd" Board "$board" 20
sleep 1
shoot road-hub
cp -f "$work/road-hub.xwd" "$work/page.xwd"
click_box DownBtn "$work/BaseLayer.boxes"
wait_box differs "$work/page.xwd" Board "$board" 5
click_box UpBtn "$work/BaseLayer.boxes"
wait_box match "$work/page.xwd" Board "$board" 5
click_box RightBtn "$work/BaseLayer.boxes"
wait_box differs "$work/page.xwd" Board "$board" 5
sleep 0.5
shoot before-break

# 8. The drawer: the break and its start, the roll call over the lesson and back,
# then the exit.
step drawer
click_box SetBtn "$work/TabLayer.boxes"
sleep 0.6
shoot road-drawer
click_box SetBtn2 "$work/TabLayer-open.boxes"
wait_box match "$work/preview-break.png" PopupPanel1 "$work/PopupLayer.boxes" 10
keep_shot road-break
click 640 360
wait_box match "$work/before-break.xwd" Board "$board" 15
click_box SignBtn "$work/MainScene.boxes"
wait_box match "$work/preview-sign.png" ReturnBtn "$work/SignScene.boxes" 15
click_box ReturnBtn "$work/SignScene.boxes"
wait_box match "$work/before-break.xwd" Board "$board" 15
step exit
click_box SetBtn "$work/TabLayer.boxes"
sleep 0.6
click_box SetBtn1 "$work/TabLayer-open.boxes"
ended_at=""
for _ in $(seq 1 30); do
  if ! alive; then ended_at=$(elapsed); break; fi
  sleep 0.1
done
[ -n "$ended_at" ] || fail "the program did not end within 3 s of the drawer's exit"
case "$program_state" in
  ended-exit-0-*) ;;
  *) fail "the program ended otherwise than with exit code 0 ($program_state)" ;;
esac

# 9. Nothing was written into the shipped lectures.
step "demo folder"
demo_listing "$copy" >"$work/demo-after.txt"
cmp -s "$work/demo-before.txt" "$work/demo-after.txt" || fail "res/Demo/ of the copy changed"
rm -f "$work"/now.xwd
echo "RESULT verdict=passed mode=$mode program=$program_state duration=$(elapsed)"
echo "PASSED"
