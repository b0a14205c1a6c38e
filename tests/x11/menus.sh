#!/usr/bin/env bash
# Menus with real input (XTest, through xdotool) on the current X display under openbox: a bar item
# opened by a click and chosen with the keyboard, a pop-up item clicked, a pop-up closed by Escape.
# Run under xvfb-run and with_openbox.sh with Qt's xcb platform.
source "$(dirname "$0")/driven_object.bash"

start_object

wait_for_line "^ready "
read -r _ left top < <(grep "^ready " "$scratch/out")
# 1. The bar's first item, a little right of the window's top-left corner, then the keyboard.
xdotool mousemove $((left + 18)) $((top + 10)) click 1
sleep 0.5
xdotool key Down Return
wait_for_line "^click 10$"
# 2. The pop-up's lower right corner is at (400, 300): its last item lies just above and left of it.
wait_for_line "^showing$"
sleep 0.7
xdotool mousemove 380 292 click 1
wait_for_line "^click 7$"
# 3. The next pop-up is closed with Escape: no choice.
sleep 0.2
wait_for_line "^dismissed$" &
waiter=$!
for _ in $(seq 20); do
  [ "$(grep -c '^showing$' "$scratch/out")" -ge 2 ] && break
  sleep 0.1
done
sleep 0.7
xdotool key Escape
wait "$waiter" || exit 1
object_ended

expected="click 10
showing
returned 7
click 7
showing
returned 7
dismissed"
got="$(grep -v '^ready ' "$scratch/out")"
[ "$got" = "$expected" ] || fail "the object saw: $got"
echo "menus: all checks passed"
