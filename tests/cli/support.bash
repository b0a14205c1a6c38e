# Shared by the command-line tests: a scratch folder that goes at the end, its own settings and
# runtime folders, and checks that name what they expected.
set -uo pipefail
BIN="${ROVA_BIN_DIR:?}"
VOP="$BIN/vop"
ENGINE="$BIN/rovavudar"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/rova-cli.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
export XDG_CONFIG_HOME="$SCRATCH/config" XDG_RUNTIME_DIR="$SCRATCH/runtime" XDG_DATA_HOME="$SCRATCH/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
FAILURES=0

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# expect_status WANTED COMMAND...: runs the command, keeps its output in $OUT and $ERR.
expect_status() {
  local wanted="$1"
  shift
  "$@" >"$SCRATCH/out" 2>"$SCRATCH/err"
  local got=$?
  OUT="$(cat "$SCRATCH/out")"
  ERR="$(cat "$SCRATCH/err")"
  [ "$got" -eq "$wanted" ] || fail "'$*' exited with $got, not $wanted; stderr: $ERR"
}

expect_in() { # expect_in TEXT NEEDLE WHAT
  case "$1" in *"$2"*) ;; *) fail "$3: '$2' not in: $1" ;; esac
}

expect_lines() { # expect_lines TEXT COUNT WHAT
  local n
  n=$(printf '%s' "$1" | grep -v 'QStandardPaths\|This plugin does not support' | grep -c .)
  [ "$n" -eq "$2" ] || fail "$3: $n lines instead of $2: $1"
}

# object NAME: the object folder SCRATCH/NAME with identity.z from standard input.
object() {
  mkdir -p "$SCRATCH/$1"
  cat >"$SCRATCH/$1/identity.z"
}
# packed_object NAME: the same, packed into SCRATCH/NAME.vop.
packed_object() {
  object "$1"
  expect_status 0 "$VOP" pack "$SCRATCH/$1" -o "$SCRATCH/$1.vop"
}

# start_engine NAME LINE: runs SCRATCH/NAME.vop headless in the background until it printed LINE (at
# most 60 s); its process id in ENGINE_PID, its output in SCRATCH/NAME.out and .err.
start_engine() {
  "$ENGINE" --headless "$SCRATCH/$1.vop" >"$SCRATCH/$1.out" 2>"$SCRATCH/$1.err" &
  ENGINE_PID=$!
  for _ in $(seq 600); do grep -qx "$2" "$SCRATCH/$1.out" && return 0; sleep 0.1; done
  fail "$1 never printed '$2': $(cat "$SCRATCH/$1.out" "$SCRATCH/$1.err")"
  return 1
}
# stop_engine: asks the started engine to stop; it must end cleanly.
stop_engine() {
  kill -TERM "$ENGINE_PID"
  wait "$ENGINE_PID" || fail "the engine ended with $? on a stop request"
}
# An event a started object can wait in until it is stopped.
WAIT_FOR_STOP='event.wait()
  doevent.wait(60000)
event.end()'

finish() {
  [ "$FAILURES" -eq 0 ] || { echo "$FAILURES check(s) failed" >&2; exit 1; }
  echo "all checks passed"
}
