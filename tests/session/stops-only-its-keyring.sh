#!/usr/bin/env bash
# Runs the test session with another session's keyring daemon appearing on the machine right after
# this session's own has started. The session must stop the daemon that served its Secret Service
# and leave the other one alone.
set -euo pipefail
test_session=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-keyring-test.XXXXXX")
cleanup() {
  [[ -s "$work/other.pid" ]] && kill "$(cat "$work/other.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Stands in for gnome-keyring-daemon: starts the real one, and once that one is up, another
# process of the same name, as a second session on the machine would.
mkdir "$work/bin"
real_daemon=$(command -v gnome-keyring-daemon)
cat >"$work/bin/gnome-keyring-daemon" <<WRAPPER
#!/usr/bin/env bash
start_other() { (exec -a gnome-keyring-daemon sleep 300) & echo \$! >"$work/other.pid"; }
if [[ " \$* " == *" --foreground "* ]]; then
  # Runs in place of the real daemon; the other one appears once the real one owns the name.
  (
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \\
      org.freedesktop.DBus.GetNameOwner string:org.freedesktop.secrets >/dev/null 2>&1; do sleep 0.01; done
    start_other
  ) >/dev/null 2>&1 </dev/null &
  exec "$real_daemon" "\$@"
fi
"$real_daemon" "\$@"
start_other
WRAPPER
chmod +x "$work/bin/gnome-keyring-daemon"

# Inside the session: the process id of whoever owns the Secret Service name.
# The command also waits (at most 10 s) until the other daemon has appeared, so the session does
# not end before the situation under test exists.
PATH="$work/bin:$PATH" WORK="$work" "$test_session" bash -c '
  for _ in $(seq 1000); do [[ -s "$WORK/other.pid" ]] && break; sleep 0.01; done
  owner=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.secrets)
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:${owner//[[:space:]]/}" | awk "{ print \$2 }"
' >"$work/owner.pid"

owner=$(cat "$work/owner.pid")
other=$(cat "$work/other.pid" 2>/dev/null || true)
status=0
if [[ -z "$owner" ]]; then
  echo "FAIL: no Secret Service inside the session" >&2
  status=1
elif kill -0 "$owner" 2>/dev/null; then
  echo "FAIL: the session's keyring (pid $owner) still runs after the session ended" >&2
  kill "$owner" 2>/dev/null || true
  status=1
fi
if [[ -z "$other" ]]; then
  echo "FAIL: the other session's daemon never started" >&2
  status=1
elif ! kill -0 "$other" 2>/dev/null; then
  echo "FAIL: the session stopped a daemon it did not start (pid $other)" >&2
  status=1
fi
exit "$status"
