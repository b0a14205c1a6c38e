#!/usr/bin/env bash
# The editor module and the editing component are mapped only once an object creates an editor.
source "$(dirname "$0")/support.bash"

packed_object plain <<'Z'
event.load()
  system.message("ready "sci.5.sendmessage(2183)" <"sci.5.getstring(2182, 10, 10)">")
  doevent.wait(60000)
event.end()
Z
packed_object editing <<'Z'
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
