#!/usr/bin/env bash
# Other programs' windows (xmessage) on a real X server with openbox: found by title and class, read,
# activated, restored and closed through the window manager; the answers checked from outside with
# xdotool, xprop and xwininfo.
source "$(dirname "$0")/../cli/support.bash"
source "$(dirname "$0")/x_session.bash"

xmessage -title Alpha -geometry 220x90+60+80 alpha 2>/dev/null &
X_PIDS+=($!)
xmessage -title Beta -geometry 220x90+400+300 beta 2>/dev/null &
beta_pid=$!
X_PIDS+=($beta_pid)
alpha=$(wait_for_window Alpha) || fail "Alpha did not come"
wait_for_window Beta >/dev/null || fail "Beta did not come"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
# Alpha's outer rectangle, frame included, as the window manager reports it.
frame=($(xprop -id "$alpha" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'))
info=$(xwininfo -id "$alpha")
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
outer="$((X - frame[0]))^^$((Y - frame[2]))^^$((WIDTH + frame[0] + frame[1]))^^$((HEIGHT + frame[2] + frame[3]))"
centre_x=$((X + WIDTH / 2))
centre_y=$((Y + HEIGHT / 2))
xdotool windowminimize --sync "$alpha"

cat >"$SCRATCH/extern.z" <<Z
event.load()
  &a=extern.get.handle("Alpha")
  system.message("handle "&a" missing "extern.get.handle("Gamma"))
  system.message("exists "extern.exists("Alpha")extern.exists("Alpha","Xmessage")extern.exists("Alpha","xmessage")extern.exists("Alpha","Other")extern.exists("Gamma"))
  system.message("title "extern.get.titlefromhandle(&a)" ishandle "extern.ishandle(&a)extern.ishandle(12345)" visible "extern.isvisible(&a)" enabled "extern.isenabled(&a))
  system.message("desktop "extern.get.desktopwindow())
  system.message("iconic "extern.isiconic(&a))
  system.message("openicon "extern.openicon(&a))
  doevent.look(500)
event.end()
event.look()
  system.message("iconic after "extern.isiconic(&a)" visible "extern.isvisible(&a))
  system.message("pos "extern.get.pos(&a))
  system.message("at point "extern.get.handlefrompoint($centre_x,$centre_y)" "extern.get.titlefrompoint($centre_x,$centre_y))
  system.message("activate "extern.activate("Alpha")extern.activate("Gamma"))
  doevent.check(500)
event.end()
event.check()
  system.message("foreground "extern.get.foregroundwindow())
  system.message("close "extern.close("Beta")extern.close("Gamma"))
  system.message("own module "extern.get.windowmodulefilename(window.main.handle()))
  app.close()
event.end()
Z
run_object extern "$SCRATCH/extern.z"
expect_in "$OUT" "handle $((alpha)) missing 0" "find by title"
expect_in "$OUT" "exists 11100" "exists by title and class"
expect_in "$OUT" "title Alpha ishandle 10 visible 0 enabled 1" "reading a window"
expect_in "$OUT" "desktop $((root))" "the desktop window"
expect_in "$OUT" "iconic 1" "a minimised window"
expect_in "$OUT" "iconic after 0 visible 1" "restored"
expect_in "$OUT" "pos $outer" "the outer rectangle"
expect_in "$OUT" "at point $((alpha)) Alpha" "the window at a point"
expect_in "$OUT" "activate 10" "activation by title"
expect_in "$OUT" "foreground $((alpha))" "the activated window is the foreground window"
[ "$(xdotool getactivewindow)" -eq "$((alpha))" ] || fail "xdotool sees $(xdotool getactivewindow) active"
expect_in "$OUT" "close 10" "close by title"
expect_in "$OUT" "own module $ENGINE" "the engine's own window was made by the engine"
# Beta was asked to close, and did so on its own.
for _ in $(seq 100); do kill -0 "$beta_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$beta_pid" 2>/dev/null && fail "Beta is still running after the close request"
finish
