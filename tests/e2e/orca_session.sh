# The real Orca for one test, apart from any other of the same user: its own settings, locale,
# speech-dispatcher and process namespace, on the test's X server and buses. Orca's debug log
# is what it said. Sourced, not run; needs xvfb_session.sh and reader_buses.sh, and the
# caller's EXIT trap must call orca_session_stop before reader_buses_stop and e2e_cleanup.
# Whatever keeps Orca from speaking ends the test with its cause, not with a silence.

orca_pid=
orca_ns=()
speech_pid=
log=

# Everything Orca and speech-dispatcher keep is the test's: settings, sockets, the locale.
orca_session_env() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
  mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
DefaultLanguage "de"
AudioOutputMethod "libao"
CONF
  mkdir -p "$work/locale"
  localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null || [ -d "$work/locale/de_DE.UTF-8" ] ||
    fail "no German locale could be made"
  export LOCPATH=$work/locale LANG=de_DE.UTF-8 LANGUAGE=de LC_ALL=de_DE.UTF-8
}

# speech-dispatcher of the test's own, started before Orca so that Orca finds it and does not
# spawn one where the test cannot see it. -s keeps it in the foreground, its pid the test's.
speech_start() {
  speech-dispatcher -s -t 0 >"$work/speechd.out" 2>&1 &
  speech_pid=$!
  local socket=$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock _
  for _ in $(seq 1 200); do
    kill -0 "$speech_pid" 2>/dev/null ||
      fail "speech-dispatcher did not come up: it ended: $(tail -n 5 "$work/speechd.out" | tr '\n' ' ')"
    [ -S "$socket" ] && timeout 10 spd-say -w -l de "Test" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "speech-dispatcher did not come up in 20 s: no answer on $socket: $(tail -n 5 "$work/speechd.out" | tr '\n' ' ')"
}

# Orca 43 will not start while another Orca of the same user runs: it looks for one with
# pgrep. In a process namespace of its own it sees only itself. Root makes one directly, an
# ordinary user inside a user namespace that maps the user to itself: mapped to root instead,
# Orca would give the buses a user id they do not know, and they would refuse it.
orca_isolate() {
  local tries=() try error=
  [ "$(id -u)" -eq 0 ] && tries+=("unshare --pid --fork --mount-proc --kill-child")
  tries+=("unshare --user --map-current-user --pid --fork --mount-proc --kill-child")
  for try in "${tries[@]}"; do
    # shellcheck disable=SC2086 # the words of the command
    if error=$($try true 2>&1); then
      read -r -a orca_ns <<<"$try"
      return 0
    fi
  done
  orca_ns=()
  local others
  others=$(pgrep -u "$(id -u)" -x orca | tr '\n' ' ' | sed 's/ $//' || true)
  [ -z "$others" ] ||
    fail "another Orca of this user runs (pid $others), and no process namespace could keep the test's apart: $try: $error"
  echo "note: Orca runs without a process namespace of its own ($try: $error); another Orca of this user would keep it from starting" >&2
}

# Another Orca of the same user, as on a desktop where one already reads: a stand-in by the
# name Orca looks for. Only for an Orca kept apart: one that is not would refuse to start.
other_orca_pid=
orca_other_start() {
  cp "$(command -v sleep)" "$work/orca"
  "$work/orca" 3600 &
  other_orca_pid=$!
  local _
  for _ in $(seq 1 50); do
    pgrep -u "$(id -u)" -x orca | grep -qx "$other_orca_pid" && return 0
    sleep 0.02
  done
  fail "the stand-in for another Orca is not found by pgrep as Orca looks"
}

orca_start() {
  log=$work/orca.log
  # Orca writes its log through a buffer; on a terminal it writes each line at once. -e: the
  # status is Orca's.
  "${orca_ns[@]}" script -qefc "orca --debug --debug-file /dev/stdout" "$log" >/dev/null 2>&1 &
  orca_pid=$!
}

# Ends Orca and all it started: in its namespace, the namespace's first process (a kill of
# unshare itself is ignored), which takes the others with it.
orca_session_stop() {
  # $ORCA_LOG, where set, keeps Orca's whole debug log.
  [ -n "${ORCA_LOG:-}" ] && [ -n "$log" ] && cp "$log" "$ORCA_LOG" 2>/dev/null
  if [ -n "$orca_pid" ]; then
    local first=
    [ ${#orca_ns[@]} -gt 0 ] && first=$(pgrep -P "$orca_pid" | head -n1 || true)
    if [ -n "$first" ]; then kill -KILL "$first" 2>/dev/null; else kill "$orca_pid" 2>/dev/null; fi
    wait "$orca_pid" 2>/dev/null || true
    orca_pid=
  fi
  if [ -n "$other_orca_pid" ]; then
    kill "$other_orca_pid" 2>/dev/null && { wait "$other_orca_pid" 2>/dev/null || true; }
    other_orca_pid=
  fi
  if [ -n "$speech_pid" ]; then
    kill "$speech_pid" 2>/dev/null && { wait "$speech_pid" 2>/dev/null || true; }
    speech_pid=
  fi
  return 0
}

# The log without the terminal's carriage returns and script's own lines.
orca_log() { tr -d '\r' <"$log" | grep -v '^Script \(started\|done\) on ' || true; }

# Fails with the cause when something the test needs has gone: Orca (refused to start, crashed,
# ended), speech-dispatcher, the buses, the X server or the program. Returns when all run.
orca_alive() {
  if ! kill -0 "$orca_pid" 2>/dev/null; then
    local status=0 refusal
    wait "$orca_pid" 2>/dev/null || status=$?
    orca_pid=
    refusal=$(orca_log | grep -E -A1 "Bildschirmleser-Prozess|screen reader process is already running" | tr '\n' ' ' || true)
    [ -n "$refusal" ] && fail "Orca refused to start, another Orca of this user running: '$refusal'"
    orca_log | grep -q "^Traceback" &&
      fail "Orca crashed (status $status): $(orca_log | sed -n '/^Traceback/,$p' | tail -n 8 | tr '\n' ' ')"
    fail "Orca ended (status $status); its log ends: $(orca_log | grep -v '^ *$' | tail -n 5 | tr '\n' ' ')"
  fi
  kill -0 "$speech_pid" 2>/dev/null ||
    fail "speech-dispatcher ended: $(tail -n 5 "$work/speechd.out" | tr '\n' ' ')"
  kill -0 "$bus_pid" 2>/dev/null || fail "the session bus ended"
  kill -0 "$launcher_pid" 2>/dev/null || fail "the accessibility bus ended"
  kill -0 "$XVFB_PID" 2>/dev/null || fail "the X server ended"
  if [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null; then
    local status=0
    wait "$app_pid" 2>/dev/null || status=$?
    app_pid=
    fail "the program ended (status $status)"
  fi
  return 0
}

# The lines of the log that Orca spoke, a line each, without the voice's settings after them.
speech_lines() { tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{'established'.*$/\1/p"; }
# What Orca spoke since the byte offset. tail seeks to the offset: the log grows by megabytes
# in a game, and this runs ten times a second.
said() { tail -c +$(( $1 + 1 )) "$log" | speech_lines; }
# What flat review read since the offset: logged without a voice.
read_out() { tail -c +$(( $1 + 1 )) "$log" | tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)'None$/\1/p"; }
size() { stat -c %s "$log" 2>/dev/null || echo 0; }
# How many lines Orca has spoken so far.
spoken() { grep -c "SPEECH OUTPUT: " "$log" || true; }

# Waits up to the seconds given for a spoken line matching the pattern since the offset;
# fails with the cause if Orca or what it needs goes meanwhile.
wait_said() {
  local from=$1 pattern=$2 limit=${3:-60} end
  end=$(( $(date +%s) + limit ))
  while [ "$(date +%s)" -lt "$end" ]; do
    said "$from" | grep -E -- "$pattern" >/dev/null && return 0
    orca_alive
    sleep 0.05
  done
  return 1
}

# Until Orca has spoken nothing new for a second, at most ten. Not the log's size: Orca logs
# traces while a piece sinks.
wait_quiet() {
  local last now i
  last=$(spoken)
  for i in $(seq 1 100); do
    sleep 0.1
    [ $(( i % 10 )) -eq 0 ] || continue
    now=$(spoken)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}

# Orca up and speaking: the first thing it says, within the seconds given.
orca_wait_up() {
  wait_said 0 . "${1:-120}" && return 0
  orca_alive
  fail "Orca runs but said nothing in ${1:-120} s; its log ends: $(orca_log | grep -v '^ *$' | tail -n 5 | tr '\n' ' ')"
}
