#!/usr/bin/env bash
# The editor module and the editing component are mapped only once an object creates an editor.
source "$(dirname "$0")/support.bash"

object() { # object NAME: identity.z from standard input, packed
  mkdir -p "$SCRATCH/$1"
  cat >"$SCRATCH/$1/identity.z"
  expect_status 0 "$VOP" pack "$SCRATCH/$1" -o "$SCRATCH/$1.vop"
}
# start_engine NAME LINE: runs the package until it printed LINE (at most 30 s); its id in ENGINE_PID.
start_engine() {
  "$ENGINE" --headless "$SCRATCH/$1.vop" >"$SCRATCH/$1.out" 2>"$SCRATCH/$1.err" &
  ENGINE_PID=$!
  for _ in $(seq 300); do grep -qx "$2" "$SCRATCH/$1.out" && return 0; sleep 0.1; done
  fail "$1 never printed '$2': $(cat "$SCRATCH/$1.out" "$SCRATCH/$1.err")"
  return 1
}
stop_engine() {
  kill -TERM "$ENGINE_PID"
  wait "$ENGINE_PID" || fail "the engine ended with $? on a stop request"
}

object plain <<'Z'
event.load()
  system.message("ready "sci.5.sendmessage(2183)" <"sci.5.getstring(2182, 10, 10)">")
  doevent.wait(60000)
event.end()
Z
object editing <<'Z'
event.load()
  &made=sci.0.create(main, 0, 0, 300, 200)
  sci.0.sendmessage.ns(2181, 0, "some text")
  sci.0.setfocus()
  system.message("ready "&made)
  doevent.wait(60000)
event.end()
event.sci:notify()
  var.inc(reports)
event.end()
Z

if start_engine plain "ready 0 <>"; then
  grep -q libqscintilla2 "/proc/$ENGINE_PID/maps" && fail "an object without an editor maps the editing component"
  grep -q librova_editor "/proc/$ENGINE_PID/maps" && fail "an object without an editor maps the editor module"
  stop_engine
fi
if start_engine editing "ready 1"; then
  grep -q libqscintilla2 "/proc/$ENGINE_PID/maps" || fail "an object with an editor does not map the editing component"
  stop_engine
fi
finish
