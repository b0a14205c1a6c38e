# Sourced by the X11 shell tests after tests/cli/support.bash: an Xvfb of its own (its display number
# from -displayfd, so parallel runs never collide) with openbox managing its windows. Both stop when
# the test ends.
for tool in Xvfb openbox xprop xwininfo xdotool xsetroot xmessage; do
  command -v "$tool" >/dev/null || { echo "$tool missing: scripts/setup.sh installs it" >&2; exit 1; }
done
X_PIDS=()
stop_x_session() {
  local i
  # Clients first, the X server last.
  for ((i = ${#X_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${X_PIDS[i]}" 2>/dev/null
    wait "${X_PIDS[i]}" 2>/dev/null
  done
  rm -rf "$SCRATCH"
}
trap stop_x_session EXIT
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$SCRATCH/display" 2>"$SCRATCH/xvfb.err" &
X_PIDS+=($!)
for _ in $(seq 100); do [ -s "$SCRATCH/display" ] && break; sleep 0.05; done
[ -s "$SCRATCH/display" ] || { echo "Xvfb did not start: $(cat "$SCRATCH/xvfb.err")" >&2; exit 1; }
export DISPLAY=":$(head -1 "$SCRATCH/display")" QT_QPA_PLATFORM=xcb
openbox --sm-disable >/dev/null 2>&1 &
X_PIDS+=($!)
for _ in $(seq 200); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break
  sleep 0.05
done
xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' || { echo "openbox did not become ready" >&2; exit 1; }

# wait_for_window TITLE: the window's id once the window manager lists it (at most 10 s).
wait_for_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# run_object NAME SOURCE-FILE [ENGINE OPTIONS...]: compiles and packs SCRATCH/NAME from the source and
# runs it on the display (headless: boxes print, the platform stays xcb); standard output lands in $OUT.
run_object() {
  local name="$1" source="$2"
  shift 2
  mkdir -p "$SCRATCH/$name"
  "$VOP" compile "$source" -o "$SCRATCH/$name/identity.zexe" >/dev/null || fail "$name does not compile"
  "$VOP" pack "$SCRATCH/$name" -o "$SCRATCH/$name.vop" >/dev/null || fail "$name does not pack"
  "$ENGINE" --headless --timeout 30 "$@" "$SCRATCH/$name.vop" >"$SCRATCH/$name.out" 2>"$SCRATCH/$name.err"
  local status=$?
  OUT="$(cat "$SCRATCH/$name.out")"
  [ "$status" -eq 0 ] || fail "$name exited with $status: $(cat "$SCRATCH/$name.err")"
}
