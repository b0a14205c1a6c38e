#!/usr/bin/env bash
# The tree view and the input box with real pointer drags, clicks and keys (XTest, through xdotool)
# and the X clipboard (xclip), on the current X display. Run under xvfb-run and with_openbox.sh with
# Qt's xcb platform.
source "$(dirname "$0")/driven_object.bash"
tree_is() { [ "$(cat "$scratch/tree.txt" 2>/dev/null)" == "$1" ]; }

start_object "$scratch/tree.txt"
window="$(window_named controls)"
[ -n "$window" ] || fail "the window never showed"
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y of the client area
wait_for "the tree was never saved" tree_is $'A\nB'

# 1. The copy went to the X clipboard.
wait_for "the engine did not copy" has_line copied
[ "$(xclip -o -selection clipboard 2>/dev/null)" == "clip" ] || fail "the clipboard holds '$(xclip -o -selection clipboard)'"

# 2. Focus: a click into the input box, then into the tree.
xdotool mousemove $((X + 150)) $((Y + 300)) click 1
wait_for "no inputbox:enter" has_line "inputbox enter"
xdotool mousemove $((X + 150)) $((Y + 150)) click 1
wait_for "no inputbox:exit" has_line "inputbox exit"
wait_for "no treeview:enter" has_line "treeview enter"

# 3. Text from another program through the clipboard, pasted with Ctrl+V at the end of the text.
printf 'from X' | xclip -selection clipboard
xdotool mousemove $((X + 290)) $((Y + 340)) click 1
xdotool key ctrl+End ctrl+v
wait_for "the pasted text never arrived" has_line "text clip mefrom X"
# 4. The selected item B dragged onto A's label becomes A's child. Rows are 15 to 27 pixels high,
#    so y 8 is on row 0 and y 28 on row 1.
xdotool mousemove $((X + 40)) $((Y + 28)) mousedown 1
sleep 0.3
# Small steps: the drag starts past the drag distance, and the drag's own loop must see moves after it.
for step in 26 24 22 20 18 16 14 12 10 8; do
  xdotool mousemove $((X + 40)) $((Y + step))
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
wait_for "the drop did not make B a child of A: $(cat "$scratch/tree.txt")" tree_is $'A\n\tB'

echo "controls: drag, clipboard, focus and paste as expected"
