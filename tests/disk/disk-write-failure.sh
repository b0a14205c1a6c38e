# Writes that fail half way, forced by a file size limit (SIGXFSZ ignored, so the write fails with
# EFBIG): the old file stays whole and no temporary file is left.
source "$(dirname "$0")/support.bash"
printf 'the old content' >"$T/kept.txt"
head -c 30000 /dev/urandom >"$T/big.bin"
head -c 20480 /dev/zero | tr '\0' 'x' >"$T/text.txt"
"$VOP" compress "$T/big.bin" "$T/big.z" || fail "cannot make the compressed fixture"
mkdir "$SCRATCH/object"
cp "$HERE/disk-write-failure.z" "$SCRATCH/object/identity.z"
"$VOP" pack "$SCRATCH/object" -o "$SCRATCH/case.vop" >/dev/null || fail "cannot pack the case"
# 16 KiB: the package unpacks and the settings start, the 20 KiB texts do not fit.
OUT="$(trap '' XFSZ; ulimit -f 16; "$ENGINE" --headless --timeout 30 "$SCRATCH/case.vop" "$T" 2>"$SCRATCH/err")"
expected="$(cat "$HERE/disk-write-failure.out")"
[ "$OUT" == "$expected" ] || fail "output differs:
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$OUT"))
$(cat "$SCRATCH/err")"
expect_bytes "$T/kept.txt" 'the old content'
expect_bytes "$T/small.txt" 'small'
expect_no_strays
finish
