#!/usr/bin/env bash
# scripts/courseserver.sh with the built server: a start on a free port gives the
# server's process id and base address once it listens, and the stop by that id
# ends it; a start that the server refuses gives its exit code and its one line,
# and leaves the log of a running server whole.
#
#   run_script_test.sh SERVER REPOSITORY
set -euo pipefail
server="$1"
repo="$2"
source "$repo/scripts/courseserver.sh"
work="$(mktemp -d)"
trap 'courseserver_stop "${pid:-}"; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; echo "--- log"; cat "$work/server.log" 2>/dev/null || true; exit 1; }

courseserver_start "$server" "$work/server.log" --demo "$repo/res/Demo" --state "$work/state" --port 0 ||
  fail "no start: $COURSESERVER_LAST_LINE"
pid="$COURSESERVER_PID"
url="$COURSESERVER_URL"
[[ "$url" =~ ^https://127\.0\.0\.1:[0-9]+$ ]] || fail "base address $url"
kill -0 "$pid" 2>/dev/null || fail "no server at $pid"
[ -s "$work/state/ca.pem" ] || fail "no ca.pem"
grep -q "listening on $url" "$work/server.log" || fail "the log does not say where it listens"

# A second start on the same port is refused with the server's own line.
port="${url##*:}"
if courseserver_start "$server" "$work/server.log" --demo "$repo/res/Demo" --state "$work/other" --port "$port"; then
  fail "a second server started on port $port"
fi
[ "$COURSESERVER_STATUS" = 2 ] || fail "exit code $COURSESERVER_STATUS, not 2"
[[ "$COURSESERVER_LAST_LINE" == *"port $port "* ]] || fail "last line: $COURSESERVER_LAST_LINE"
[ -z "$COURSESERVER_PID" ] || fail "a process id for a refused start"
grep -q "listening on $url" "$work/server.log" || fail "the running server's log was cut"

if courseserver_start "$server" "$work/bad.log" --demo "$work/missing" --state "$work/other" --port 0; then
  fail "a start without a demo folder"
fi
[[ "$COURSESERVER_LAST_LINE" == *"bad demo folder $work/missing"* ]] || fail "last line: $COURSESERVER_LAST_LINE"

courseserver_stop "$pid"
if kill -0 "$pid" 2>/dev/null; then fail "still running after the stop"; fi
grep -q "courseserver: stopped" "$work/server.log" || fail "it did not stop cleanly"
pid=""
echo "ok"
