#!/usr/bin/env bash
# Runs a command on the current X display (xvfb-run's) with openbox managing its windows, the way a
# user's desktop has a window manager, and stops openbox afterwards. The command's status is ours.
set -u
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
stop_openbox() {
  kill "$openbox_pid" 2>/dev/null
  wait "$openbox_pid" 2>/dev/null
}
trap stop_openbox EXIT
# Openbox announces itself early; its desktop properties on the root window come when it is ready to
# manage windows. Wait for them, a bounded number of times.
ready=0
for _ in $(seq 200); do
  if xprop -root _NET_DESKTOP_NAMES 2>/dev/null | grep -q '=' && xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; then
    ready=1
    break
  fi
  if ! kill -0 "$openbox_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ "$ready" -ne 1 ]; then
  echo "with_openbox: openbox did not become ready" >&2
  exit 1
fi
"$@"
