#!/usr/bin/env bash
# Window outlines, translucency, the status icon and desktop bars on a real X server with openbox, a
# compositor (picom, xrender back end) and a status area (trayer, with no session bus so Qt uses the
# XEmbed tray). The object steps through stages; at each the test looks from outside: the X server's
# shape rectangles, the screen's pixels, window properties, clicks and the work area.
source "$(dirname "$0")/../cli/support.bash"
source "$(dirname "$0")/x_session.bash"
for tool in picom trayer import python3; do
  command -v "$tool" >/dev/null || { echo "$tool missing: scripts/setup.sh installs it" >&2; exit 1; }
done
XSHAPE="$(dirname "$0")/x_shape.py"
# The system's python, which has python3-xlib (scripts/setup.sh), before any other on the path.
PYTHON=python3
[ -x /usr/bin/python3 ] && PYTHON=/usr/bin/python3
unset DBUS_SESSION_BUS_ADDRESS

xsetroot -solid '#102030'
ROOT_PIXEL=102030
trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 24 \
  --SetDockType true --SetPartialStrut false >/dev/null 2>&1 &
X_PIDS+=($!)

# pixel X Y: the screen's colour there as RRGGBB.
pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | tail -1 |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr 'a-f' 'A-F'
}

# stage N: lets the object go on to stage N and waits until it has got there.
stage() {
  : >"$SCRATCH/go$1"
  for _ in $(seq 200); do
    [ -e "$SCRATCH/ready$1" ] && { sleep 0.3; return 0; }
    sleep 0.05
  done
  fail "the object did not reach stage $1"
  return 1
}

cat >"$SCRATCH/shapes.z" <<Z
event.load()
  &stage=s(1)
  window.main.title("shaped")
  window.main.left(200)
  window.main.top(200)
  window.main.width(100)
  window.main.height(60)
  draw.m.rect(0, 0, 100, 60, 16711935)
  draw.m.rect(50, 0, 50, 60, 16711680)
  window.main.shape.from.m()
  window.main.repaint()
  disk.file.save("$SCRATCH/handle", window.main.handle())
  disk.file.save("$SCRATCH/ready1", "")
  doevent.poll(50)
event.end()
event.poll()
  &next=s(&stage+1)
  if(disk.file.exists("$SCRATCH/go"&next))
    &stage=s(&next)
    doevent.stage(0)
  if.end()
  doevent.poll(50)
event.end()
event.stage()
  if(&stage==2)
    draw.m.rect(70, 20, 10, 10, 16711935)
    system.message("key "window.main.transparency(16711935))
    window.main.repaint()
  if.end()
  if(&stage==3)
    system.message("alpha "window.main.transparency(16711935, 128))
  if.end()
  if(&stage==4)
    system.message("through "window.main.transparency(, 255, 1))
  if.end()
  if(&stage==5)
    system.message("plain "window.main.transparency())
    window.main.statusicon.show("tray tip", "")
  if.end()
  if(&stage==6)
    window.main.statusicon.hide()
    window.main.shape.rect(0, 0, 300, 40)
    window.main.appbar.enable(1)
    window.main.appbar.refreshpos(3)
    system.message("bar "window.main.left()","window.main.top()","window.main.width()","window.main.height())
  if.end()
  if(&stage==7)
    window.main.appbar.enable(0)
  if.end()
  if(&stage==8)
    app.close()
  if.end()
  disk.file.save("$SCRATCH/ready"&stage, "")
event.end()
event.mouse:down()
  system.message("window clicked")
event.end()
event.statusicon:mouse:down()
  system.message("icon down")
event.end()
event.statusicon:mouse:up()
  system.message("icon up")
event.end()
event.statusicon:mouse:dblclick()
  system.message("icon dblclick")
event.end()
event.appbar:poschanged()
  system.message("bar moved")
event.end()
event.statusicon:mouse:rightclick()
  system.message("icon rightclick")
event.end()
event.statusicon:mouse:right:down()
  system.message("icon right down")
event.end()
Z
mkdir -p "$SCRATCH/shapes"
"$VOP" compile "$SCRATCH/shapes.z" -o "$SCRATCH/shapes/identity.zexe" >/dev/null || fail "does not compile"
"$VOP" pack "$SCRATCH/shapes" -o "$SCRATCH/shapes.vop" >/dev/null || fail "does not pack"
"$ENGINE" --headless --timeout 60 "$SCRATCH/shapes.vop" >"$SCRATCH/shapes.out" 2>"$SCRATCH/shapes.err" &
engine_pid=$!
X_PIDS+=($engine_pid)
for _ in $(seq 200); do [ -e "$SCRATCH/ready1" ] && break; sleep 0.05; done
sleep 0.5
handle=$(cat "$SCRATCH/handle" 2>/dev/null)
[ -n "$handle" ] || fail "no window handle"

# 1. The outline: the picture's right half (the magenta key of pixel 0,0 cut away).
expect_in "$("$PYTHON" "$XSHAPE" bounding "$handle")" "50,0,50,60" "the X shape is the picture's outline"
expect_in "$(pixel 210 210)" "$ROOT_PIXEL" "outside the outline the desktop shows"
expect_in "$(pixel 260 210)" "0000FF" "inside the outline the picture shows"

# 2. The colour key cuts the magenta square out of the outline, without a compositor.
stage 2
expect_in "$(pixel 275 225)" "$ROOT_PIXEL" "the key colour is cut away"
expect_in "$(pixel 260 210)" "0000FF" "the rest stays"
rects=$("$PYTHON" "$XSHAPE" bounding "$handle")
case " $rects " in *" 50,0,50,60 "*) fail "the key cut is missing from the shape: $rects" ;; esac

# 3. Key and alpha: the opacity property; opaque on the screen without a compositor (logged once),
# blended with one; the key cut stays either way.
stage 3
expect_in "$("$PYTHON" "$XSHAPE" property "$handle" _NET_WM_WINDOW_OPACITY)" "2155905152" "the window's opacity"
expect_in "$(pixel 260 210)" "0000FF" "no compositor: opaque"
expect_in "$(pixel 275 225)" "$ROOT_PIXEL" "the key cut stays with the alpha"
expect_in "$(cat "$SCRATCH/shapes.err")" "no compositing manager" "the missing compositor is logged"
picom --backend xrender --config /dev/null --no-fading-openclose >/dev/null 2>&1 &
picom_pid=$!
X_PIDS+=($picom_pid)
# The compositor paints its own desktop (no root picture is set): compare with what it shows beside
# the window.
blended=""
for _ in $(seq 100); do
  blended=$(pixel 260 210)
  [ -n "$blended" ] && [ "$blended" != "0000FF" ] && break
  sleep 0.1
done
sleep 0.5
blended=$(pixel 260 210)
desktop=$(pixel 150 150)
channel() { echo $((16#${1:$2:2})); } # RRGGBB OFFSET
half() { # BLENDED DESKTOP OFFSET BLUE-VALUE: the channel lies halfway between the two, give or take
  local got want
  got=$(channel "$1" "$3")
  want=$(((($(channel "$2" "$3")) + $4) / 2))
  [ "$got" -ge $((want - 12)) ] && [ "$got" -le $((want + 12)) ]
}
{ half "$blended" "$desktop" 0 0 && half "$blended" "$desktop" 2 0 && half "$blended" "$desktop" 4 255; } ||
  fail "with the compositor half the desktop ($desktop) shows through: $blended"
expect_in "$(pixel 275 225)" "$desktop" "the key cut stays with the compositor"
kill "$picom_pid" 2>/dev/null
wait "$picom_pid" 2>/dev/null

# 4. Click-through: an empty input shape; a click there reaches no window of the object.
stage 4
expect_in "$("$PYTHON" "$XSHAPE" input "$handle")" "empty" "the input shape is empty"
xdotool mousemove 260 210 click 1
sleep 0.5

# 5. Back to plain; the status icon in trayer's area, clicked with both buttons.
stage 5
expect_in "$("$PYTHON" "$XSHAPE" input "$handle")" "0,0,100,60" "clicks reach the window again"
# The icon is a window of the object's own class, embedded in trayer's panel.
class=$(xprop -id "$handle" WM_CLASS | sed -n 's/.*= "\([^"]*\)".*/\1/p')
icon=""
for _ in $(seq 100); do
  icon=$(xdotool search --onlyvisible --class "^$class\$" 2>/dev/null | grep -vx "$((handle))" | head -1)
  [ -n "$icon" ] && break
  sleep 0.1
done
if [ -n "$icon" ]; then
  xdotool mousemove --window "$icon" 5 5 click 1
  sleep 0.3
  xdotool mousemove --window "$icon" 5 5 click 3
  sleep 0.3
  xdotool mousemove --window "$icon" 5 5 click --repeat 2 --delay 80 1
  sleep 0.3
else
  fail "no status icon window in the tray"
fi

# 6. A 40-pixel bar at the bottom: its struts and the work area without it.
stage 6
expect_in "$("$PYTHON" "$XSHAPE" property "$handle" _NET_WM_STRUT_PARTIAL)" "0 0 0 40 0 0 0 0 0 0 0 1023" "the bar's strut"
expect_in "$("$PYTHON" "$XSHAPE" property "$handle" _NET_WM_STRUT)" "0 0 0 40" "the plain strut"
workarea=""
for _ in $(seq 50); do
  workarea=$(xprop -root _NET_WORKAREA)
  case "$workarea" in *"0, 0, 1024, 728"*) break ;; esac
  sleep 0.1
done
expect_in "$workarea" "0, 0, 1024, 728" "the work area leaves the bar out"
# Another window that reserves the top edge changes the work area: the bar is told.
xmessage -title Other -geometry 200x50+300+300 other 2>/dev/null &
X_PIDS+=($!)
other=$(wait_for_window Other) || fail "the other window did not come"
xprop -id "$other" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 30, 0"
for _ in $(seq 50); do
  grep -q "bar moved" "$SCRATCH/shapes.out" && break
  sleep 0.1
done

# 7. Unregistered: both struts go, the work area comes back.
stage 7
expect_in "$("$PYTHON" "$XSHAPE" property "$handle" _NET_WM_STRUT_PARTIAL)" "missing" "the partial strut is removed"
expect_in "$("$PYTHON" "$XSHAPE" property "$handle" _NET_WM_STRUT)" "missing" "the strut is removed"
for _ in $(seq 50); do
  workarea=$(xprop -root _NET_WORKAREA)
  case "$workarea" in *"0, 0, 1024, 768"*) break ;; esac
  sleep 0.1
done
expect_in "$workarea" "0, 0, 1024, 768" "the whole screen is free again"

: >"$SCRATCH/go8"
wait "$engine_pid"
OUT="$(cat "$SCRATCH/shapes.out")"
expect_in "$OUT" "key 1" "the colour key is set"
expect_in "$OUT" "alpha 1" "the alpha is set"
expect_in "$OUT" "plain 1" "the plain window comes back"
case "$OUT" in *"window clicked"*) fail "a click-through window took the click" ;; esac
expect_in "$OUT" "icon down" "left press on the icon"
expect_in "$OUT" "icon up" "left release on the icon"
expect_in "$OUT" "icon rightclick
icon right down" "right press on the icon, in order"
expect_in "$OUT" "bar 0,728,1024,40" "the bar window at the bottom edge"
expect_in "$OUT" "icon dblclick" "double click on the icon"
[ "$(grep -c 'bar moved' <<<"$OUT")" -eq 1 ] || fail "the bar is told once, for another window's strut only: $OUT"
[ "$(grep -c 'no compositing manager' "$SCRATCH/shapes.err")" -eq 1 ] || fail "the missing compositor is logged more than once"
finish
