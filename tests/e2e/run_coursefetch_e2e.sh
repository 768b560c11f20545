#!/usr/bin/env bash
# coursefetch end to end against the built demo course server: the server starts
# through scripts/courseserver.sh on a free port with a temporary state folder,
# a copy of the staged program folder gets the demo lecture 1101 downloaded,
# unpacked and recorded (exit 0); then a server with the package-crc fault gives a
# package that does not unpack into a fresh copy (exit 1, the zip kept).
#
#   run_coursefetch_e2e.sh COURSEFETCH COURSESERVER STAGED_FOLDER REPOSITORY
#
# The whole run is bounded (DEADLINE seconds); every server is stopped by its PID.
# With CLASSBRIDGE_E2E_KEEP=DIR the outputs and logs are kept in DIR.
set -euo pipefail
coursefetch="$1"
server="$2"
stage="$3"
repo="$4"
DEADLINE=${DEADLINE:-120}
start=$SECONDS
source "$repo/scripts/courseserver.sh"
source "$repo/tests/e2e/lib.sh"
e2e_init
e2e_extra_cleanup() { courseserver_stop "${COURSESERVER_PID:-}"; }

fail() {
  echo "FAILED: $*"
  for f in "$work"/*.txt "$work"/*.log; do
    [ -f "$f" ] || continue
    echo "--- $(basename "$f") (last 30 lines)"; tail -n 30 "$f"
  done
  exit 1
}
seconds_left() { echo $((DEADLINE - (SECONDS - start))); }

[ -x "$coursefetch" ] || fail "no coursefetch at $coursefetch"
[ -x "$server" ] || fail "no courseserver at $server"
[ -f "$stage/Plist/Configs.plist" ] || fail "no staged program folder at $stage"

# A copy of the staged program folder with an empty NetRes.
copy_program() { # NAME -> the copy's folder
  local to="$work/$1"
  cp -a "$stage" "$to"
  find "$to/res/NetRes" -mindepth 1 ! -name .keep -exec rm -rf {} + 2>/dev/null || true
  echo "$to"
}

# Starts a server with the extra options, runs coursefetch 1101 on a fresh copy
# of the program folder and stops the server. Sets program (the copy), out (the
# output file) and fetch_rc (coursefetch's exit code).
fetch_from_server() { # NAME [SERVER OPTION...]
  local name="$1" left
  shift
  courseserver_start "$server" "$work/server-$name.log" --demo "$stage/res/Demo" --state "$work/state-$name" \
    --port 0 "$@" || fail "the course server ($name) did not start: $COURSESERVER_LAST_LINE"
  program="$(copy_program "program-$name")"
  out="$work/fetch-$name.txt"
  left=$(seconds_left)
  [ "$left" -gt 5 ] || fail "out of time before coursefetch ($name)"
  fetch_rc=0
  timeout "$((left - 2))" "$coursefetch" --program "$program" --server "$COURSESERVER_URL" \
    --ca "$work/state-$name/ca.pem" --wait 30 1101 >"$out" 2>&1 || fetch_rc=$?
  courseserver_stop "$COURSESERVER_PID"
}

# 1. A good package: downloaded, unpacked, recorded.
fetch_from_server good
[ "$fetch_rc" = 0 ] || fail "coursefetch 1101 ended with $fetch_rc, not 0"
net="$program/res/NetRes"
[ -f "$net/1101.plist" ] || fail "no res/NetRes/1101.plist"
[ ! -e "$net/1101.zip" ] || fail "the zip is still there after the unpack"
[ -s "$net/LocalData.db" ] || fail "no LocalData.db"
grep -q "^1101 arrived" "$out" || fail "no arrival reported"
grep -q "^1101 unpacked" "$out" || fail "no unpack reported"
grep -q '^1101 row: CourseId 1101, Subject 1, GradeId 1, LectureId 101, Hash "[0-9a-f]\{64\}"' "$out" ||
  fail "no database row of 1101"
grep -q "1101 \[#\{30\}\] 100%" "$out" || fail "no progress line at 100 %"
grep -q "^Grade 1: " "$out" || fail "no course list of grade 1"
grep -q "^  1112 .* not offered" "$out" || fail "1112 not listed as not offered"
grep -q "^  1111 .* version 9.0 " "$out" || fail "1111 not listed as needing version 9.0"

# 2. A damaged package: it arrives, does not unpack, the zip stays.
fetch_from_server crc --fault package-crc
[ "$fetch_rc" = 1 ] || fail "coursefetch 1101 of a damaged package ended with $fetch_rc, not 1"
net="$program/res/NetRes"
[ -f "$net/1101.zip" ] || fail "the damaged zip was not kept"
[ ! -e "$net/1101.plist" ] || fail "a lesson file from a damaged package"
grep -q "^1101 unpack failed, zip kept at $net/1101.zip" "$out" || fail "the failed unpack was not reported"
grep -A1 "^1101 unpack failed" "$out" | grep -q '^1101 row: CourseId 1101, .* Hash "", ' ||
  fail "the row after the failed unpack does not have an empty Hash"

echo "ok"
