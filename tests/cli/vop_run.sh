#!/usr/bin/env bash
# vop as a person types it: help and version, engine options before or after the target, parameters
# after --, the engine's exit status passed through, and a stable identity between runs: settings
# kept, path.app naming the object's own folder, one engine counted once, the title given in
# initialize still there from load on.
source "$(dirname "$0")/support.bash"

expect_status 0 "$VOP" --version
expect_in "$OUT" "engine version 304" "vop --version"
expect_status 0 "$VOP" --help
expect_in "$OUT" "install" "the overview lists every sub-command"
for sub in compile pack unpack info compress expand run install uninstall; do
  expect_status 0 "$VOP" help "$sub"
  expect_in "$OUT" "usage: vop $sub" "vop help $sub"
  expect_in "$OUT" "exit status" "vop help $sub lists exit statuses"
  expect_status 0 "$VOP" "$sub" --help
  expect_in "$OUT" "usage: vop $sub" "vop $sub --help"
done
expect_status 2 "$VOP" frob
expect_lines "$ERR" 1 "unknown sub-command"
expect_status 2 "$VOP" --frob
expect_in "$ERR" "'--frob'" "unknown option named"
expect_status 2 "$VOP" help frob

mkdir -p "$SCRATCH/counter"
cat >"$SCRATCH/counter/identity.z" <<'Z'
event.initialize()
  app.title("counter title")
  &runs=reg.load("c","runs","0")
  var.inc(runs)
  reg.save("c","runs",&runs)
event.end()
event.load()
  system.message("run "&runs" title ["app.title()"]")
  system.message("app "path.app("f"))
  system.message("engines "system.rovavudar.countinstances()" object "app.countinstances())
  system.message("params ["app.getparam(1)"] ["app.getparam(2)"]")
  app.close()
event.end()
Z
# Options before and after the target; -- passes the rest, options included, to the object.
expect_status 0 "$VOP" run --headless "$SCRATCH/counter" --timeout 10 -- --headless two
expect_in "$OUT" "run 1 title [counter title]" "first run, title kept from initialize"
expect_in "$OUT" "app $SCRATCH/counter/f" "path.app names the object's folder"
expect_in "$OUT" "engines 1 object 1" "one engine counts once"
expect_in "$OUT" "params [--headless] [two]" "parameters after --"
expect_status 0 "$VOP" run "$SCRATCH/counter" --headless --timeout 10
expect_in "$OUT" "run 2 " "the second run reads the first run's settings"
# Another folder of the same name is another object.
mkdir -p "$SCRATCH/elsewhere" && cp -r "$SCRATCH/counter" "$SCRATCH/elsewhere/"
expect_status 0 "$VOP" run "$SCRATCH/elsewhere/counter" --headless --timeout 10
expect_in "$OUT" "run 1 " "a folder of the same name elsewhere starts afresh"
expect_status 0 "$VOP" run "$SCRATCH/elsewhere/counter" --headless --timeout 10 --object mine
expect_in "$OUT" "run 1 " "--object gives another identity"
expect_status 0 "$VOP" run "$SCRATCH/elsewhere/counter" --headless --timeout 10 --object mine
expect_in "$OUT" "run 2 " "--object keeps its settings"
# No working folder is left behind.
left=$(find "$XDG_RUNTIME_DIR" -mindepth 2 -maxdepth 2 -type d ! -name instances | wc -l)
[ "$left" -eq 0 ] || fail "$left working folders left"

# Refused command lines: status 2, one line.
expect_status 2 "$VOP" run
expect_in "$ERR" "no target" "vop run alone"
expect_status 2 "$VOP" run "$SCRATCH/counter" --timeout
expect_in "$ERR" "--timeout needs a number of seconds" "--timeout without a number"
expect_status 2 "$VOP" run "$SCRATCH/counter" --timeout soon
expect_status 2 "$VOP" run "$SCRATCH/counter" --frob
expect_in "$ERR" "'--frob'" "the refused option is named"
expect_status 2 "$VOP" run "$SCRATCH/counter" "$SCRATCH/other"
expect_status 1 "$VOP" run "$SCRATCH/nothing.z"
expect_in "$ERR" "does not exist" "a missing target"

# The engine's exit status comes through: a damaged package is a fatal start.
head -c 100 /dev/urandom >"$SCRATCH/bad.vop"
expect_status 1 "$VOP" run "$SCRATCH/bad.vop" --headless -- /norestart
expect_lines "$ERR" 1 "one message for a damaged package"
# A source that does not compile: status 1, the compiler's message.
printf 'event.load()\n  if(\nevent.end()\n' >"$SCRATCH/broken.z"
expect_status 1 "$VOP" run "$SCRATCH/broken.z" --headless

finish
