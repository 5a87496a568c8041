# The accessibility buses of one test, as a desktop has them: a session bus, and on it the
# accessibility bus that the launcher starts. Sourced, not run; the caller's EXIT trap must
# call reader_buses_stop. Needs fail and $work from xvfb_session.sh.

bus_pid=
launcher_pid=

reader_buses_start() {
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus-address" 4>"$work/bus-pid"
  bus_pid=$(cat "$work/bus-pid")
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus-address")
  export DBUS_SESSION_BUS_ADDRESS
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher_pid=$!
  # The program asks the session bus for the accessibility bus once, at its start: it starts
  # only when the launcher answers with that bus's address. A loaded machine may take seconds.
  local address _
  for _ in $(seq 1 600); do
    address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null \
      | sed -n 's/^ *string "\(.*\)"$/\1/p')
    [ -n "$address" ] && return 0
    sleep 0.05
  done
  fail "the accessibility bus did not come up"
}

reader_buses_stop() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  launcher_pid=
  bus_pid=
  return 0
}
