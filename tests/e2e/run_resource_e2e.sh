#!/usr/bin/env bash
# The resource screens end to end under a virtual X server, with real X mouse
# events only: the login by the on-screen keyboard, the login movie to its end,
# grade choice, a course-only lecture that is not installed yet, the resource
# overview, the lecture management screen of grade 2, the lecture's download
# watched on both screens, and the downloaded lecture opened from lecture choice.
#
#   run_resource_e2e.sh STAGED_PROGRAM LAYOUT_CHECK LAYOUT_PREVIEW SHOT_CHECK COURSESERVER CA_FOLDER REPOSITORY
#
# STAGED_PROGRAM is build/<dir>/Classbridge/Classbridge; the program runs from a
# temporary copy of its folder with an empty NetRes, pointed at the server with
# CLASSBRIDGE_COURSE_SERVER. The built COURSESERVER is started through
# scripts/courseserver.sh on a free port with --state CA_FOLDER (the folder whose
# ca.pem the build trusts), the shipped lectures and the server's own lectures
# (REPOSITORY/tools/courseserver/lectures) as demo folders, and a rate cap (RATE,
# default 60000 bytes a second) that makes a package last several seconds. Every
# click is at a widget's box that layout-check reads from the staged layouts (by
# path, such as Panel2/ManageBtn); screens are recognised by comparing boxes of X
# screenshots with layout-preview's pictures of the same layouts or with earlier
# shots. At the end the copy's res/Demo/ must be byte-identical to the staged one.
#
# The run is bounded (DEADLINE seconds, default 180). CLASSBRIDGE_E2E_KEEP=DIR
# keeps the screenshots (also as PPM: overview-mid-download, manage-mid-download
# and the others), the previews and the logs; CLASSBRIDGE_E2E_DISPLAYS=FIRST-LAST
# the X displays to choose from (default 291-360).
set -euo pipefail
script="$(readlink -f "${BASH_SOURCE[0]}")"
program_file="$(readlink -f "$1")"
LAYOUT_CHECK="$2"
layout_preview="$3"
shot_check="$4"
server="$5"
ca_folder="$6"
repo="$7"
DEADLINE=${DEADLINE:-180}
LECTURE=2101
# Bytes a second per package: 2101's half megabyte then lasts about nine seconds,
# long enough for two shots on each screen.
RATE=${RATE:-60000}
source "$(dirname "$script")/lib.sh"
source "$repo/scripts/courseserver.sh"
e2e_init
e2e_extra_cleanup() { courseserver_stop "${COURSESERVER_PID:-}"; }
# The shots also as PPM pictures, when they are kept.
shots_as_ppm() {
  [ -n "${CLASSBRIDGE_E2E_KEEP:-}" ] || return 0
  local shot
  for shot in "$work"/*.xwd; do
    [ -f "$shot" ] && "$shot_check" ppm "$shot" "${shot%.xwd}.ppm" >/dev/null 2>&1 || true
  done
}
step_name="start"

fail() {
  echo "FAILED at \"$step_name\": $*"
  echo "--- program log (last 40 lines)"; tail -n 40 "$work/program.log" 2>/dev/null || true
  [ -f "$work/server.log" ] && { echo "--- server log"; tail -n 20 "$work/server.log"; }
  stop_program
  shots_as_ppm
  echo "RESULT verdict=failed step=$step_name program=$program_state stopped=$stopped duration=$(elapsed)"
  exit 1
}
step() { step_name="$1"; echo "[$(elapsed) s] $1"; }

[ -x "$program_file" ] || fail "no staged program at $program_file"
staged="$(dirname "$program_file")"
lectures="$repo/tools/courseserver/lectures"
[ -f "$lectures/$LECTURE.plist" ] || fail "no course-only lecture $LECTURE in $lectures"

# ---- the program's copy, its layouts' boxes and their previews ----
copy="$work/program"
cp -a "$staged" "$copy"
find "$copy/res/NetRes" -mindepth 1 ! -name .keep -exec rm -rf {} + 2>/dev/null || true
[ ! -e "$copy/res/Demo/$LECTURE.plist" ] || fail "$LECTURE is shipped; it should come from the server only"
demo_listing() { (cd "$1/res/Demo" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
demo_listing "$staged" >"$work/demo-before.txt"

csb="$copy/res/csb"
for layout in LoginScene KeyBordLayer GradeScene LectureDemo Tips SignScene ResourceScene ManageScene; do
  # The screens' layouts repeat names inside their panels and rows, which
  # layout-check reports; the boxes are what counts.
  layout_boxes_into "$work/$layout.boxes" "$csb/$layout.csb" --root "$copy/res" || true
  [ -s "$work/$layout.boxes" ] || fail "layout-check of $layout gave no boxes"
done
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
preview resource ResourceScene
preview manage ManageScene

# ---- boxes and checks ----
# A box by a node's name, or by a path of names (Panel2/ManageBtn).
node_box() { # NAME|PATH FILE
  case "$1" in
    */*) box_path "$1" "$2" ;;
    *) box "$1" "$2" ;;
  esac
}
# Waits until SHOT_CHECK MODE of a fresh screenshot holds for the box, taken
# INSET design units inside it. A match allows a mean difference of 16 per
# channel, a difference must exceed TOLERANCE (default 8).
wait_box() { # match|differs REFERENCE BOX BOXFILE [SECONDS [INSET [TOLERANCE]]]
  local how="$1" ref="$2" name="$3" file="$4" limit="${5:-20}" inset="${6:-0}" tolerance="${7:-}" b start
  [ -n "$tolerance" ] || { tolerance=16; [ "$how" = differs ] && tolerance=8; }
  b="$(node_box "$name" "$file" | awk -v i="$inset" '{ printf "%g %g %g %g", $1 + i, $2 + i, $3 - 2 * i, $4 - 2 * i }')"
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
# One check of a screenshot already taken.
check_box() { # match|differs|drawn SHOT REFERENCE|- BOX BOXFILE [TOLERANCE]
  local how="$1" shot="$2" ref="$3" name="$4" file="$5" tolerance="${6:-8}" b
  b="$(node_box "$name" "$file")"
  [ -n "$b" ] || fail "no box of $name in $(basename "$file")"
  if [ "$how" = drawn ]; then
    # shellcheck disable=SC2086
    "$shot_check" drawn "$shot" $b || fail "nothing drawn in $name"
  else
    # shellcheck disable=SC2086
    "$shot_check" "$how" "$shot" "$ref" $b "$tolerance" || fail "$name does not $how between the shots"
  fi
}
click_box() { # BOX BOXFILE
  local c
  c="$(node_box "$1" "$2" | awk '{ printf "%g %g\n", $1 + $3 / 2, $2 + $4 / 2 }')"
  [ -n "$c" ] || fail "no box of $1 in $(basename "$2")"
  # shellcheck disable=SC2086
  click $c
}
keep_shot() { cp -f "$work/now.xwd" "$work/$1.xwd"; }

# ---- the course server ----
mkdir -p "$ca_folder"
courseserver_start "$server" "$work/server.log" --demo "$copy/res/Demo" --demo "$lectures" \
  --configs "$copy/Plist/Configs.plist" --state "$ca_folder" --port 0 --rate "$RATE" ||
  fail "the course server did not start: $COURSESERVER_LAST_LINE"

e2e_start_display "${CLASSBRIDGE_E2E_DISPLAYS:-291-360}" || fail "no X display could be started"
e2e_start_program "$copy" "$copy/Classbridge" CLASSBRIDGE_COURSE_SERVER="$COURSESERVER_URL" ||
  fail "the program could not be started"

# 1. Login by mouse alone, then the movie to its end: grade choice.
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
e2e_login_by_keys "$work/LoginScene.boxes" "$work/KeyBordLayer.boxes" || fail "a key of the login has no box"
step movie
playing=0
while time_left; do
  alive || fail "the program ended by itself ($program_state)"
  sleep 0.3
  shoot movie
  if "$shot_check" movie "$work/movie.xwd" "$work/login.xwd" >"$work/check.txt" 2>&1; then playing=1; break; fi
done
[ "$playing" = 1 ] || { cat "$work/check.txt"; fail "the movie did not play (was the login taken?)"; }
step "grade choice"
for _ in $(seq 1 100); do
  [ "$(grep -c 'getCourse grade=[1-5] status=200' "$work/server.log" || true)" -ge 5 ] && break
  alive || fail "the program ended by itself ($program_state)"
  sleep 0.3
done
wait_box match "$work/preview-grade.png" GradeBtn1 "$work/GradeScene.boxes" 40
keep_shot resource-grade

# 2. Grade 2, its first lecture: not installed yet. Back to grade choice.
step "not installed"
click_box GradeBtn2 "$work/GradeScene.boxes"
wait_box differs "$work/preview-lectures.png" Lecture1 "$work/LectureDemo.boxes"
sleep 0.5
shoot lectures-before
click_box Lecture1 "$work/LectureDemo.boxes"
wait_box match "$work/preview-tips.png" Button1 "$work/Tips.boxes" 10
keep_shot gradestr2
click_box Button1 "$work/Tips.boxes"
sleep 0.5
click_box ReturnBtn "$work/LectureDemo.boxes"
wait_box match "$work/preview-grade.png" GradeBtn1 "$work/GradeScene.boxes" 10

# 3. The overview, grade 2's management screen, the lecture's row: its bar and
# percent move.
step overview
click_box ResManageBtn "$work/GradeScene.boxes"
wait_box match "$work/preview-resource.png" Panel2/ManageBtn "$work/ResourceScene.boxes" 10 4
keep_shot overview
check_box drawn "$work/overview.xwd" - Panel2/DownloadBg "$work/ResourceScene.boxes"
step manage
click_box Panel2/ManageBtn "$work/ResourceScene.boxes"
wait_box match "$work/preview-manage.png" StageBtn2 "$work/ManageScene.boxes" 10 4
keep_shot manage
check_box drawn "$work/manage.xwd" - TitleImg "$work/ManageScene.boxes"
click_box DownloadBg1 "$work/ManageScene.boxes"
sleep 0.4
shoot manage-mid-download
sleep 1
shoot manage-mid-download-later
check_box differs "$work/manage-mid-download-later.xwd" "$work/manage-mid-download.xwd" DownloadBg1/LoadingBar \
  "$work/ManageScene.boxes" 1
check_box differs "$work/manage-mid-download-later.xwd" "$work/manage-mid-download.xwd" DownloadBg1/Text \
  "$work/ManageScene.boxes" 1

# 4. Back on the overview, grade 2's bar moves there too.
step "overview download"
click_box ReturnBtn "$work/ManageScene.boxes"
wait_box match "$work/preview-resource.png" Panel2/ManageBtn "$work/ResourceScene.boxes" 10 4
shoot overview-mid-download
sleep 1
shoot overview-mid-download-later
check_box differs "$work/overview-mid-download-later.xwd" "$work/overview-mid-download.xwd" Panel2/LoadingBar \
  "$work/ResourceScene.boxes" 1

# 5. The lecture arrives and is unpacked into the copy's NetRes.
step arrival
net="$copy/res/NetRes"
arrived=0
while time_left; do
  alive || fail "the program ended by itself ($program_state)"
  if [ -f "$net/$LECTURE.plist" ] && [ ! -e "$net/$LECTURE.zip" ] &&
    grep -Eq "/pkg/$LECTURE\.zip .*status=200" "$work/server.log"; then arrived=1; break; fi
  sleep 0.3
done
[ "$arrived" = 1 ] || fail "$LECTURE was not downloaded and unpacked in time"
[ -s "$net/LocalData.db" ] || fail "no LocalData.db"

# 6. Grade choice, grade 2, its first lecture: the road's next screen opens it.
step "open the lecture"
click_box ReturnBtn "$work/ResourceScene.boxes"
wait_box match "$work/preview-grade.png" GradeBtn1 "$work/GradeScene.boxes" 10
click_box GradeBtn2 "$work/GradeScene.boxes"
wait_box differs "$work/preview-lectures.png" Lecture1 "$work/LectureDemo.boxes"
sleep 0.5
click_box Lecture1 "$work/LectureDemo.boxes"
wait_box differs "$work/lectures-before.xwd" Lecture1 "$work/LectureDemo.boxes" 10
wait_box differs "$work/gradestr2.xwd" Button1 "$work/Tips.boxes" 5
wait_box match "$work/preview-sign.png" OneKeySignBtn "$work/SignScene.boxes" 30
keep_shot lecture-opened

step "demo folder"
stop_program
demo_listing "$copy" >"$work/demo-after.txt"
cmp -s "$work/demo-before.txt" "$work/demo-after.txt" || fail "res/Demo/ of the copy changed"
rm -f "$work"/now.xwd
shots_as_ppm
echo "RESULT verdict=passed program=$program_state duration=$(elapsed)"
echo "PASSED"
