# A tree saved over a good file on a full file system (a 64 KiB tmpfs, mounted in a mount namespace of
# the test's own): the old file stays whole and no temporary file is left; a tree that fits replaces
# it. Without the right to mount, the test says so and skips (the unit test qt_controls_test makes a
# write fail half way through a file size limit instead).
source "$(dirname "$0")/support.bash"
if ! unshare -m true 2>/dev/null; then
  echo "treeview-full-disk: no mount namespace here; skipped"
  exit 0
fi
mkdir "$T/full"
cat > "$SCRATCH/inside.sh" <<INSIDE
set -e
mount -t tmpfs -o size=64k tmpfs "$T/full"
printf 'old\n\tcontent\n' > "$T/full/tree.txt"
head -c 40000 /dev/zero > "$T/full/filler" # leaves less room than the large tree needs
"$VOP" run "$HERE/treeview-full-disk.z" --headless --timeout 30 -- "$T" large >"$SCRATCH/out" 2>"$SCRATCH/err" || true
cp "$T/full/tree.txt" "$SCRATCH/after-large" 2>/dev/null || true
ls -A "$T/full" > "$SCRATCH/listing"
"$VOP" run "$HERE/treeview-full-disk.z" --headless --timeout 30 -- "$T" small >>"$SCRATCH/out" 2>/dev/null || true
cp "$T/full/tree.txt" "$SCRATCH/after-small" 2>/dev/null || true
INSIDE
unshare -m bash "$SCRATCH/inside.sh" || fail "cannot run the case in a mount namespace"
OUT="$(cat "$SCRATCH/out")"
[ "$OUT" == $'saved\nsaved' ] || fail "output: $OUT $(cat "$SCRATCH/err")"
# The large save failed, said so in the log and left the old file whole, with no temporary file beside
# it; the small one then replaced it.
grep -q "was not saved" "$SCRATCH/err" || fail "the failed save was not logged: $(cat "$SCRATCH/err")"
expect_bytes "$SCRATCH/after-large" 'old\n\tcontent\n'
[ "$(cat "$SCRATCH/listing")" == $'filler\ntree.txt' ] || fail "left in the folder: $(cat "$SCRATCH/listing")"
expect_bytes "$SCRATCH/after-small" 'small\n\ttree\n'
finish
