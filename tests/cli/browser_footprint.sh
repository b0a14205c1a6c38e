#!/usr/bin/env bash
# The web engine is mapped only by an object that shows a page: an object that never makes a view
# (only asks whether the browser is there, or names an empty slot) maps no Qt WebEngine library.
source "$(dirname "$0")/support.bash"

object() { # object NAME: identity.z from standard input, packed
  mkdir -p "$SCRATCH/$1"
  cat >"$SCRATCH/$1/identity.z"
  expect_status 0 "$VOP" pack "$SCRATCH/$1" -o "$SCRATCH/$1.vop"
}
# start_engine NAME LINE: runs the package until it printed LINE (at most 60 s); its id in ENGINE_PID.
start_engine() {
  "$ENGINE" --headless "$SCRATCH/$1.vop" >"$SCRATCH/$1.out" 2>"$SCRATCH/$1.err" &
  ENGINE_PID=$!
  for _ in $(seq 600); do grep -qx "$2" "$SCRATCH/$1.out" && return 0; sleep 0.1; done
  fail "$1 never printed '$2': $(cat "$SCRATCH/$1.out" "$SCRATCH/$1.err")"
  return 1
}
stop_engine() {
  kill -TERM "$ENGINE_PID"
  wait "$ENGINE_PID" || fail "the engine ended with $? on a stop request"
}
WAIT_FOR_STOP='event.wait()
  doevent.wait(60000)
event.end()'

object plain <<Z
event.load()
  system.message("ready "browser.isavailable())
  browser.3.visible(1)
  browser.manualcommand(1)
  doevent.wait()
event.end()
$WAIT_FOR_STOP
Z
object viewer <<Z
event.load()
  &b=browser.create(main)
  system.message("ready "&b)
  doevent.wait()
event.end()
$WAIT_FOR_STOP
Z

if start_engine plain "ready 1"; then
  grep -q libQt6WebEngine "/proc/$ENGINE_PID/maps" && fail "an object without a view maps Qt WebEngine"
  grep -q librova_browser "/proc/$ENGINE_PID/maps" && fail "an object without a view maps the browser module"
  stop_engine
fi
if start_engine viewer "ready 0"; then
  grep -q libQt6WebEngineCore "/proc/$ENGINE_PID/maps" || fail "a browser with a view does not map Qt WebEngine"
  stop_engine
fi
finish
