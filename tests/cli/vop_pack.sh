#!/usr/bin/env bash
# vop pack: a stale or missing image is compiled from identity.z, a folder without a script image is
# refused, skipped sub-folders and a filter without the image are warned about, and the family is the
# object's unless given.
source "$(dirname "$0")/support.bash"

obj="$SCRATCH/obj"
mkdir -p "$obj/pictures"
printf 'event.initialize()\n  system.message("one")\n  app.close()\nevent.end()\n' >"$obj/identity.z"
echo notes >"$obj/notes.txt"

# No image yet: compiled first; the sub-folder is named in a warning.
expect_status 0 "$VOP" pack "$obj" -o "$SCRATCH/a.vop" --object clock
[ -f "$obj/identity.zexe" ] || fail "identity.zexe was not compiled"
expect_in "$ERR" "sub-folder 'pictures' is not packed" "sub-folder warning"
expect_status 0 "$VOP" info "$SCRATCH/a.vop"
expect_in "$OUT" "family:  clock" "the family defaults to the object"
expect_status 0 "$ENGINE" --headless "$SCRATCH/a.vop"
expect_in "$OUT" "one" "the compiled image runs"

# A newer source is compiled again; an up-to-date image is kept as it is.
sleep 1.1 # file times must differ for the comparison the command makes
printf 'event.initialize()\n  system.message("two")\n  app.close()\nevent.end()\n' >"$obj/identity.z"
expect_status 0 "$VOP" pack "$obj" -o "$SCRATCH/b.vop" --object clock --family fam
expect_status 0 "$ENGINE" --headless "$SCRATCH/b.vop"
expect_in "$OUT" "two" "the newer source was compiled"
expect_status 0 "$VOP" info "$SCRATCH/b.vop"
expect_in "$OUT" "family:  fam" "a given family stays"
before=$(stat -c %Y "$obj/identity.zexe")
expect_status 0 "$VOP" pack "$obj" -o "$SCRATCH/c.vop"
[ "$(stat -c %Y "$obj/identity.zexe")" = "$before" ] || fail "an up-to-date image was compiled again"

# A source that does not compile stops the packing.
sleep 1.1
printf 'event.load()\n  if(\nevent.end()\n' >"$obj/identity.z"
expect_status 1 "$VOP" pack "$obj" -o "$SCRATCH/d.vop"
[ ! -e "$SCRATCH/d.vop" ] || fail "a package was written from a source that does not compile"

# Without any script image: refused, nothing written.
mkdir -p "$SCRATCH/data" && echo x >"$SCRATCH/data/x.txt"
expect_status 1 "$VOP" pack "$SCRATCH/data" -o "$SCRATCH/e.vop"
expect_in "$ERR" "identity.zexe" "refusal names the script image"
[ ! -e "$SCRATCH/e.vop" ] || fail "a package without a script image was written"

# A filter that leaves the image out is warned about.
rm -f "$obj/identity.z"
expect_status 0 "$VOP" pack "$obj" -o "$SCRATCH/f.vop" --filter "notes.txt"
expect_in "$ERR" "filter leaves out identity.zexe" "filter warning"
expect_status 0 "$VOP" pack "$obj" -o "$SCRATCH/g.vop" --filter "identity.zexe^^notes.txt"
case "$ERR" in *"filter leaves out"*) fail "a filter with the image was warned about" ;; esac

expect_status 2 "$VOP" pack "$obj"
expect_status 2 "$VOP" pack "$obj" -o x.vop --frob

finish
