#!/usr/bin/env bash
# The browser's key and mouse filter end to end: real key presses and clicks (XTest, through xdotool)
# into a page under openbox. Tab in a text area inserts four spaces and stays there, Tab in an input
# field moves on, Shift+click on a link opens nothing, and a real click on a remote page's mailto: link
# reaches the script. Run under xvfb-run and tests/x11/with_openbox.sh with Qt's xcb platform.
# usage: x11_input.sh VOP CASE_DIR SCRATCH
set -u
vop=$(realpath "$1") case_dir=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/config" "$scratch/flags"
engine_pid="" server_pid=""
finish() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null && wait "$engine_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
}
trap finish EXIT
fail() {
  echo "x11_input: $*" >&2
  cat "$scratch/out" >&2
  exit 1
}
/usr/bin/python3 "$case_dir/page_server.py" "$scratch/port" &
server_pid=$!
for _ in $(seq 100); do [ -e "$scratch/port" ] && break; sleep 0.1; done
[ -e "$scratch/port" ] || fail "the page server did not start"
cp -r "$case_dir/x11" "$scratch/object"
XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb "$vop" run "$scratch/object" --headless --timeout 120 \
  -- "$(cat "$scratch/port")" "$scratch/flags" >"$scratch/out" 2>"$scratch/err" &
engine_pid=$!
wait_line() { # wait_line PATTERN: until the engine printed a line that starts so (bounded)
  for _ in $(seq 600); do grep -q "^$1" "$scratch/out" && return 0; sleep 0.1; done
  fail "no line '$1'"
}
wait_line "ready "
read -r _ left top under < <(grep "^ready " "$scratch/out")
[ "$under" = 0 ] || fail "browser.frompoint found '$under' over the page, not 0"
at() { xdotool mousemove "$((left + $1))" "$((top + $2))"; }
at 50 30; xdotool click 1; sleep 0.3
xdotool type --delay 50 "a"; xdotool key Tab; xdotool type --delay 50 "b"; sleep 0.3
at 50 100; xdotool click 1; sleep 0.3
xdotool type --delay 50 "c"; xdotool key Tab; xdotool type --delay 50 "d"; sleep 0.3
at 50 160; xdotool keydown shift; xdotool click 1; xdotool keyup shift; sleep 0.5
# The engine takes a link followed within 1 s of a real press for a person's click: let that pass
# before the script clicks by itself.
xdotool key F5 ctrl+n ctrl+p; sleep 1.5
touch "$scratch/flags/go"
wait_line "ready2 "
grep -qx "ready2 \[\]" "$scratch/out" || fail "a script-made click on a mailto: link of another page reached the script"
sleep 0.5
at 50 30; xdotool click 1; sleep 0.5
touch "$scratch/flags/go2"
wait "$engine_pid"
engine_pid=""
expected='browser-keys.1 [a    b] [c] Input
browser-click.1 mail  clicked@example.org'
actual=$(grep "^browser-" "$scratch/out")
[ "$actual" = "$expected" ] || fail "expected:
$expected
actual:
$actual"
echo "all checks passed"
