#!/usr/bin/env bash
# The web engine is mapped only by an object that shows a page: an object that never makes a view
# (only asks whether the browser is there, or names an empty slot) maps no Qt WebEngine library.
source "$(dirname "$0")/support.bash"

packed_object plain <<Z
event.load()
  system.message("ready "browser.isavailable())
  browser.3.visible(1)
  browser.manualcommand(1)
  doevent.wait()
event.end()
$WAIT_FOR_STOP
Z
packed_object viewer <<Z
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
