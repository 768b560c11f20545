# Starts and stops the demo course server (tools/courseserver) for scripts/run and
# the end-to-end tests. Source it, then:
#
#   courseserver_start SERVER LOG [OPTION...]
#   ... use "$COURSESERVER_URL" (and the CA, <state>/ca.pem) ...
#   courseserver_stop "$COURSESERVER_PID"
#
# courseserver_start runs the built SERVER in the background with the server's own
# options (the folders --demo DIR, as often as needed, and/or --packages DIR,
# --state DIR, --port N with 0 for a free port, and any extra ones such as
# --rate B, --fault MODE or --edition N) plus a ready file of its own (--ready);
# the server's standard output and error are appended to LOG (a second start that
# fails, for example on a taken port, never cuts the log of the server that is
# running). It waits at most
# COURSESERVER_WAIT seconds (default 10) for the ready file. Then:
#   0: COURSESERVER_PID = the server's process id,
#      COURSESERVER_URL = its base address, "https://127.0.0.1:PORT".
#   1: the server ended first (COURSESERVER_STATUS = its exit code, 2 when it
#      refused to start) or was not ready in time (stopped, COURSESERVER_STATUS
#      empty); COURSESERVER_LAST_LINE = the last line this start added to LOG.
# Call it directly, not inside $(...): the server ends with the shell that started
# it (it asks to be ended when its parent process dies).
#
# courseserver_stop PID: asks the server to stop (SIGTERM), waits up to 5 s, then
# kills it; reaps it when it is a child of this shell. No PID, or a process that
# has already gone: nothing happens.

# True while the process exists and is not a zombie waiting to be reaped.
_courseserver_alive() {
  kill -0 "$1" 2>/dev/null || return 1
  local state=""
  if [ -r "/proc/$1/stat" ]; then
    state="$(sed 's/^.*) \(.\).*$/\1/' "/proc/$1/stat" 2>/dev/null || true)"
  fi
  [ "$state" != Z ]
}

courseserver_start() {
  local server="$1" log="$2"
  shift 2
  COURSESERVER_PID=""
  COURSESERVER_URL=""
  COURSESERVER_STATUS=""
  COURSESERVER_LAST_LINE=""
  local ready_dir
  ready_dir="$(mktemp -d "${TMPDIR:-/tmp}/courseserver-ready.XXXXXX")"
  local ready="$ready_dir/ready"
  # Where this start's lines begin in the log.
  local from=1
  [ ! -f "$log" ] || from=$(( $(wc -c <"$log") + 1 ))

  "$server" "$@" --ready "$ready" >>"$log" 2>&1 &
  local pid=$!
  local waited=0 limit=$(( ${COURSESERVER_WAIT:-10} * 20 )) gave_up=""
  while [ ! -s "$ready" ]; do
    if ! _courseserver_alive "$pid"; then
      local status=0
      wait "$pid" 2>/dev/null || status=$?
      COURSESERVER_STATUS="$status"
      break
    fi
    if [ "$waited" -ge "$limit" ]; then
      courseserver_stop "$pid"
      gave_up=1
      break
    fi
    sleep 0.05
    waited=$((waited + 1))
  done

  if [ -s "$ready" ] && [ -z "$COURSESERVER_STATUS" ] && [ -z "$gave_up" ]; then
    read -r COURSESERVER_URL <"$ready" || true
    COURSESERVER_PID="$pid"
  fi
  rm -rf "$ready_dir"
  if [ -z "$COURSESERVER_PID" ]; then
    COURSESERVER_LAST_LINE="$(tail -c "+$from" "$log" 2>/dev/null | sed '/^$/d' | tail -n 1 || true)"
    [ -n "$COURSESERVER_STATUS" ] ||
      COURSESERVER_LAST_LINE="${COURSESERVER_LAST_LINE:-the course server was not ready within ${COURSESERVER_WAIT:-10} s}"
    return 1
  fi
  return 0
}

courseserver_stop() {
  local pid="${1:-}"
  [ -n "$pid" ] || return 0
  if kill -TERM "$pid" 2>/dev/null; then
    local i
    for i in $(seq 1 50); do
      _courseserver_alive "$pid" || break
      sleep 0.1
    done
    _courseserver_alive "$pid" && kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null || true
  [ "${COURSESERVER_PID:-}" != "$pid" ] || COURSESERVER_PID=""
  return 0
}
