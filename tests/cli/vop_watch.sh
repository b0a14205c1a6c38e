#!/usr/bin/env bash
# vop run --watch: the object runs; a change to its folder rebuilds it and starts it again; SIGTERM to
# the tool ends the object and the tool, and no engine or working folder stays behind.
source "$(dirname "$0")/support.bash"

obj="$SCRATCH/obj"
mkdir -p "$obj"
write_version() {
  printf 'event.load()\n  system.message("version %s")\nevent.end()\n' "$1" >"$obj/identity.z"
}
write_version 1
"$VOP" run "$obj" --watch --headless --timeout 60 >"$SCRATCH/watch.out" 2>"$SCRATCH/watch.err" &
tool=$!

# wait_for TEXT: until the output shows it (at most 30 s).
wait_for() {
  for _ in $(seq 300); do
    grep -q "$1" "$SCRATCH/watch.out" && return 0
    sleep 0.1
  done
  fail "'$1' never appeared; output: $(cat "$SCRATCH/watch.out") $(cat "$SCRATCH/watch.err")"
}
wait_for "version 1"
write_version 2
wait_for "version 2"
grep -q "changed: restarting" "$SCRATCH/watch.err" || fail "the restart was not announced"

# A change that does not compile leaves the tool waiting for the next one.
printf 'event.load()\n  if(\nevent.end()\n' >"$obj/identity.z"
for _ in $(seq 300); do grep -q "waiting for a change" "$SCRATCH/watch.err" && break; sleep 0.1; done
grep -q "waiting for a change" "$SCRATCH/watch.err" || fail "a broken source did not leave the tool waiting"
write_version 3
wait_for "version 3"

kill -TERM "$tool"
wait "$tool"
status=$?
[ "$status" -eq 143 ] || fail "the tool ended with $status, not 143"
pgrep -f -- "--app-folder $obj" >/dev/null && fail "an engine outlived the tool"
left=$(find "$XDG_RUNTIME_DIR" -mindepth 2 -maxdepth 2 -type d ! -name instances | wc -l)
[ "$left" -eq 0 ] || fail "$left working folders left"

# A tool killed outright takes its engine with it.
: >"$SCRATCH/watch.out"
"$VOP" run "$obj" --watch --headless --timeout 60 >"$SCRATCH/watch.out" 2>"$SCRATCH/watch.err" &
tool=$!
wait_for "version 3"
kill -KILL "$tool"
wait "$tool" 2>/dev/null
for _ in $(seq 100); do
  pgrep -f -- "--app-folder $obj" >/dev/null || break
  sleep 0.1
done
pgrep -f -- "--app-folder $obj" >/dev/null && fail "the engine outlived a killed tool"

# --watch needs something to rebuild.
"$VOP" pack "$obj" -o "$SCRATCH/p.vop" 2>/dev/null
write_version 4
"$VOP" pack "$obj" -o "$SCRATCH/p.vop" 2>/dev/null
expect_status 1 "$VOP" run "$SCRATCH/p.vop" --watch
finish
