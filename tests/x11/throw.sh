#!/usr/bin/env bash
# Throws script windows with real pointer drags (XTest, through xdotool) on the current X display,
# samples a thrown window's path on the screen, and compares what the object reports with
# throw/throw.out. Run under xvfb-run and with_openbox.sh with Qt's xcb platform.
source "$(dirname "$0")/driven_object.bash"

start_object

# The window's left edge on the screen while it is viewable; nothing once it is unmapped or gone.
left_of() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Map State: IsViewable/ { v = 1 } END { if (v) print x }'
}

# 1. A drag of five pointer events, 20 right and 2 down each, after the drag delay: the last motion
#    throws the window right and a little down.
drag="$(window_named throwme)"
[ -n "$drag" ] || fail "the window to drag never showed"
xdotool mousemove 130 130
sleep 0.2
xdotool mousedown 1
sleep 0.4
for _ in 1 2 3 4 5; do
  xdotool mousemove_relative -- 20 2
  sleep 0.1
done
release_left="$(left_of "$drag")"
xdotool mouseup 1
# The path on the screen while it glides: every sample at or right of the one before.
previous="$release_left"
samples=0
while ! grep -q "drag glided" "$scratch/out"; do
  now="$(left_of "$drag")"
  [ -z "$now" ] && break # closed once it rested
  [ "$now" -ge "$previous" ] || fail "the thrown window went back from $previous to $now"
  previous="$now"
  samples=$((samples + 1))
  [ "$samples" -lt 2000 ] || fail "the glide never ended"
done
[ "$release_left" = "200" ] || fail "the drag left the window at $release_left, not 200"
wait_for_line "drag rests"
[ "$previous" -gt "$release_left" ] || fail "the window was never seen gliding (at $previous)"

# 2. A flick: one pointer event of 30 right and 5 down. The throw starts at the press point.
flick="$(window_named flickme)"
[ -n "$flick" ] || fail "the window to flick never showed"
xdotool mousemove 130 330
sleep 0.2
xdotool mousedown 1
sleep 0.4
xdotool mousemove_relative -- 30 5
sleep 0.1
xdotool mouseup 1
wait_for_line "flick rests"

object_ended || fail "the engine exited with $?"
diff -u "$here/throw/throw.out" "$scratch/out" || fail "the object's report differs"
echo "throw: path sampled $samples times, all moving right"
