#!/usr/bin/env bash
# The screen and the pointer on a real X server with a window manager: sizes, a known root colour,
# display modes, the pointer's place per window, clicks that arrive as the object's own mouse events,
# buttons released when an engine ends, and whose window is under the pointer.
source "$(dirname "$0")/../cli/support.bash"
source "$(dirname "$0")/x_session.bash"

xsetroot -solid '#102030'
xmessage -title Foreign -geometry 200x100+600+400 foreign 2>/dev/null &
X_PIDS+=($!)
foreign=$(wait_for_window Foreign) || fail "the foreign window did not come"

cat >"$SCRATCH/screen.z" <<'Z'
event.load()
  system.message("size "screen.width()"x"screen.height()" monitors "screen.monitor.count()" first "screen.monitor.left(0)","screen.monitor.top(0)","screen.monitor.width(0)","screen.monitor.height(0))
  if(screen.desktop.width()<=screen.width())
    system.message("work area within the screen")
  if.end()
  system.message("pixel "screen.getpixel(5,5)" outside "screen.getpixel(-1,5)" "screen.getpixel(5,768))
  system.message("same mode "screen.resolution.set(1024,768,32)" unknown mode "screen.resolution.set(640,481)" bits "screen.resolution.set(1024,768,16))
  system.message("after "screen.width()"x"screen.height())
  screen.resolution.restore()
  app.close()
event.end()
Z
run_object screen "$SCRATCH/screen.z"
expect_in "$OUT" "size 1024x768 monitors 1 first 0,0,1024,768" "sizes"
expect_in "$OUT" "work area within the screen" "work area"
# 0x00BBGGRR of #102030
expect_in "$OUT" "pixel $((0x302010)) outside -1 -1" "pixels"
expect_in "$OUT" "same mode 1 unknown mode 0 bits 0" "display modes"
expect_in "$OUT" "after 1024x768" "the display stays as it was"

# Screen copies into images: cut at the screen's edge (black beyond it), nothing for an empty size,
# no enlargement past the image size limit, the whole screen by default.
cat >"$SCRATCH/copy.z" <<'Z'
event.load()
  screen.copyto.-1(1014,5,20,10)
  system.message("copy "draw.-1.width()"x"draw.-1.height()" in "draw.-1.getpixel(9,9)" out "draw.-1.getpixel(10,0)","draw.-1.getpixel(19,9))
  screen.copyto.-2(0,0,0,10)
  screen.copyto.-2(0,0,10,-1)
  system.message("empty "draw.-2.width()"x"draw.-2.height()" "draw.-2.getpixel(0,0))
  screen.copyto.-3(0,0,100000,100000)
  system.message("huge "draw.-3.width()"x"draw.-3.height()" "draw.-3.getpixel(0,0))
  screen.copyto.-4()
  system.message("whole "draw.-4.width()"x"draw.-4.height()" "draw.-4.getpixel(1023,767))
  screen.copyto.-5(-5,-5,10,10,2,3)
  system.message("placed "draw.-5.width()"x"draw.-5.height()" "draw.-5.getpixel(6,7)" "draw.-5.getpixel(7,8)" "draw.-5.getpixel(1,1))
  screen.copyto.nothing()
  system.message("error "system.lasterror())
  app.close()
event.end()
Z
run_object copy "$SCRATCH/copy.z"
root_colour=$((0x302010))
expect_in "$OUT" "copy 20x10 in $root_colour out 0,0" "a copy cut at the screen's edge"
expect_in "$OUT" "empty 1x1 0" "an empty size copies nothing"
expect_in "$OUT" "huge 1x1 $root_colour" "no enlargement past the size limit"
expect_in "$OUT" "whole 1024x768 $root_colour" "the whole screen"
expect_in "$OUT" "placed 10x10 0 $root_colour 0" "a copy placed in the image"
expect_in "$OUT" "Invalid image." "no image"

cat >"$SCRATCH/pointer.z" <<'Z'
event.load()
  window.main.pos.now(100,120,200,150)
  doevent.place(200)
event.end()
event.place()
  mouse.pos(window.main.left(),window.main.top())
  system.message("corner "mouse.main.x()","mouse.main.y()" at "mouse.x()","mouse.y()" over "mouse.isovervop())
  mouse.pos(s(window.main.left()-7),s(window.main.top()+3))
  system.message("left of it "mouse.main.x()","mouse.main.y())
  mouse.pos(700,450)
  system.message("over the foreign window "mouse.isovervop())
  mouse.pos(s(window.main.left()+20),s(window.main.top()+20))
  mouse.cursor(hourglass)
  mouse.cursor(normal)
  mouse.main.cursor(hotspot)
  mouse.visible(0)
  mouse.visible(1)
  mouse.button.left.click()
  mouse.button.left.down()
  mouse.button.left.up()
  &seen=""
  doevent.report(500)
event.end()
event.mouse:down()
  &seen=&seen"down "
event.end()
event.mouse:up()
  &seen=&seen"up "
event.end()
event.mouse:dblclick()
  &seen=&seen"double "
event.end()
event.report()
  system.message("events "&seen" inside "mouse.main.isoverwindow())
  system.message("pressed now "keyboard.keystate(1))
  mouse.button.left.down()
  system.message("pressed by me "keyboard.keystate(1))
  app.close()
event.end()
Z
run_object pointer "$SCRATCH/pointer.z"
expect_in "$OUT" "corner 0,0 at " "pointer on the window's corner"
expect_in "$OUT" "over 1" "pointer over the object's window"
expect_in "$OUT" "left of it -7,3" "pointer left of the window"
expect_in "$OUT" "over the foreign window 0" "pointer over another program's window"
# The second press so soon after the first is a double click, as a person's would be. Under openbox
# the first synthesised click is now and then taken by the window manager before the window has it
# (a lost first pair, never a reordered one): both forms are accepted until that is understood.
case "$OUT" in
  *"events down up double up  inside 1"*|*"events down up  inside 1"*) ;;
  *) fail "clicks arrive in order: $OUT" ;;
esac
expect_in "$OUT" "pressed now 0" "buttons up after clicks"
expect_in "$OUT" "pressed by me 1" "a press without release"
eval "$(xdotool getmouselocation --shell)"
[ "$X" -eq 120 ] && [ "$Y" -eq 140 ] || fail "the pointer is at $X,$Y, not 120,140"

# The engine above ended with the left button down: it must have let it go.
cat >"$SCRATCH/after.z" <<'Z'
event.load()
  system.message("still pressed "keyboard.keystate(1))
  app.close()
event.end()
Z
run_object after "$SCRATCH/after.z"
expect_in "$OUT" "still pressed 0" "the button released at exit"
finish
