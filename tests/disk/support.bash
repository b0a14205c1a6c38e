# Shared by the disk cases: each case gets a private folder of its own (the script's parameter 1),
# fixtures are made and results checked from outside the engine, byte for byte.
set -uo pipefail
BIN="${ROVA_BIN_DIR:?}"
VOP="$BIN/vop"
ENGINE="$BIN/rovavudar"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/rova-disk.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
export XDG_CONFIG_HOME="$SCRATCH/config" XDG_RUNTIME_DIR="$SCRATCH/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
T="$SCRATCH/case"
mkdir "$T"
FAILURES=0

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# run_case NAME: runs NAME.z on the case folder; standard output in $OUT, standard error in $ERR.
run_case() {
  "$VOP" run "$HERE/$1.z" --headless --timeout 30 -- "$T" >"$SCRATCH/out" 2>"$SCRATCH/err"
  local code=$?
  OUT="$(cat "$SCRATCH/out")"
  ERR="$(cat "$SCRATCH/err")"
  [ "$code" -eq 0 ] || fail "$1 exited with $code; stderr: $ERR"
}

# expect_output NAME: the standard output of the last run equals NAME.out.
expect_output() {
  local expected
  expected="$(cat "$HERE/$1.out")"
  [ "$OUT" == "$expected" ] || fail "output differs:
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$OUT"))"
}

# expect_bytes FILE PRINTF-FORMAT: the file holds exactly these bytes.
expect_bytes() {
  if ! cmp -s "$1" <(printf "$2"); then
    fail "$1 holds $(od -An -c "$1" 2>&1 | head -3) instead of $(printf "$2" | od -An -c | head -3)"
  fi
}

expect_mode() { # expect_mode FILE MODE
  local got
  got="$(stat -c %a "$1")"
  [ "$got" == "$2" ] || fail "$1 has mode $got, not $2"
}

# No temporary file of a replacing write is left behind.
expect_no_strays() {
  local strays
  strays="$(find "$T" -name '.rova-*')"
  [ -z "$strays" ] || fail "left behind: $strays"
}

finish() {
  [ "$FAILURES" -eq 0 ] || { echo "$FAILURES check(s) failed" >&2; exit 1; }
  echo "all checks passed"
}
