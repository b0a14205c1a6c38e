#!/usr/bin/env bash
# The engine's command line: help, version, refused options with exit status 2, every fatal start
# with exit status 1 and one message, options after the package, parameters after --, and a link
# found through PATH running the package beside it.
source "$(dirname "$0")/support.bash"

cat >"$SCRATCH/params.z" <<'Z'
event.initialize()
  system.message("params ["app.getparam(1)"] ["app.getparam(2)"]")
  app.close()
event.end()
Z
mkdir -p "$SCRATCH/obj"
"$VOP" compile "$SCRATCH/params.z" -o "$SCRATCH/obj/identity.zexe" || fail "compile"
"$VOP" pack "$SCRATCH/obj" -o "$SCRATCH/clock.vop" --object clock || fail "pack"

expect_status 0 "$ENGINE" --help
expect_in "$OUT" "usage: rovavudar" "--help"
expect_in "$OUT" "exit status" "--help lists exit statuses"
expect_status 0 "$ENGINE" --version
expect_in "$OUT" "engine version 304" "--version"

# Refused command lines: one line naming the word, status 2.
for words in "--bogus" "$SCRATCH/clock.vop --bogus" "--timeout" "--timeout soon x.vop" "--timeout 0 x.vop"; do
  # shellcheck disable=SC2086
  expect_status 2 "$ENGINE" $words
  expect_lines "$ERR" 1 "rovavudar $words"
done
expect_status 2 "$ENGINE" --bogus
expect_in "$ERR" "'--bogus'" "the refused word is named"
expect_status 2 "$ENGINE" --timeout
expect_in "$ERR" "--timeout needs a number of seconds" "--timeout alone"

# Options before or after the package; words after -- (and plain words) are the object's.
expect_status 0 "$ENGINE" "$SCRATCH/clock.vop" --headless --timeout 10 -- --one two
expect_in "$OUT" "params [--one] [two]" "options after the package, parameters after --"
expect_status 0 "$ENGINE" --headless "$SCRATCH/clock.vop" first
expect_in "$OUT" "params [first] []" "a plain parameter"

# Fatal starts: status 1 after one message.
expect_status 1 "$ENGINE" --headless "$SCRATCH/missing.vop"
expect_in "$OUT$ERR" "Cannot find" "missing package"
: >"$SCRATCH/empty.vop"
expect_status 1 "$ENGINE" --headless "$SCRATCH/empty.vop"
expect_lines "$ERR" 1 "empty package"
head -c 200 "$SCRATCH/clock.vop" >"$SCRATCH/cut.vop"
expect_status 1 "$ENGINE" --headless "$SCRATCH/cut.vop" /norestart
expect_lines "$ERR" 1 "truncated package"
# The engine's own retry of a failed unpacking reports nothing more: the first engine said it.
expect_status 1 "$ENGINE" --headless --retry "$SCRATCH/cut.vop" /norestart
expect_lines "$ERR" 0 "the retry stays quiet"
mkdir -p "$SCRATCH/noimage" && echo data >"$SCRATCH/noimage/notes.txt" && cp "$SCRATCH/obj/identity.zexe" "$SCRATCH/noimage/"
"$VOP" pack "$SCRATCH/noimage" -o "$SCRATCH/noimage.vop" --filter notes.txt 2>/dev/null
expect_status 1 "$ENGINE" --headless "$SCRATCH/noimage.vop"
expect_in "$ERR" "identity.zexe" "package without a script image"
expect_status 1 env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY= "$ENGINE" "$SCRATCH/clock.vop"
expect_in "$ERR" "no display: use --headless" "no display"
expect_lines "$ERR" 1 "no display"

# A link named clock, found through PATH, runs clock.vop beside it.
ln -s "$ENGINE" "$SCRATCH/clock"
expect_status 0 env PATH="$SCRATCH:$PATH" clock --headless --timeout 10
expect_in "$OUT" "params [] []" "a link found through PATH"

finish
