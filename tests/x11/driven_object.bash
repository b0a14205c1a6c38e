# Sourced by the X11 tests that drive one object with real input (XTest, through xdotool) on the
# current X display under openbox (xvfb-run and with_openbox.sh give both): the test NAME.sh runs
# NAME/NAME.z beside it through `vop run` with Qt's xcb platform, in a scratch folder that goes at the
# end with the engine. The engine's standard output lands in $scratch/out, its errors in $scratch/err.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
test_name="$(basename "$0" .sh)"
bin="${ROVA_BIN_DIR:?}"
scratch="$(mktemp -d)"
engine_pid=""
finish() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null
  [ -n "$engine_pid" ] && wait "$engine_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
fail() {
  echo "$test_name: $*" >&2
  echo "--- engine output:" >&2
  cat "$scratch/out" "$scratch/err" >&2
  exit 1
}

# start_object [PARAMETERS...]: the object runs in the background (for at most 60 s).
start_object() {
  local parameters=()
  [ "$#" -gt 0 ] && parameters=(-- "$@")
  cp "$here/$test_name/$test_name.z" "$scratch/$test_name.z"
  XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb "$bin/vop" run "$scratch/$test_name.z" --headless \
    --timeout 60 "${parameters[@]}" >"$scratch/out" 2>"$scratch/err" &
  engine_pid=$!
}
# object_ended: waits for the object to end by itself; its exit status.
object_ended() {
  local status=0
  wait "$engine_pid" || status=$?
  engine_pid=""
  return "$status"
}

# wait_for DESCRIPTION COMMAND...: until the command succeeds (bounded); fails with the description.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 400); do
    "$@" && return 0
    sleep 0.05
  done
  fail "$what"
}
# window_named TITLE: the id of the visible window with this title once it shows (bounded); nothing
# when it never does.
window_named() {
  local id=""
  for _ in $(seq 400); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)"
    [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}
has_line() { grep -q "$1" "$scratch/out"; }
# wait_for_line PATTERN: until the engine has printed a line that matches.
wait_for_line() { wait_for "no line '$1'" has_line "$1"; }
