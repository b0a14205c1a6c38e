# Arrays of thousands of lines loaded, changed and saved, checked byte for byte from outside.
source "$(dirname "$0")/support.bash"
seq -f 'line%g' 0 2999 >"$T/lines.txt.tmp"
head -c -1 "$T/lines.txt.tmp" >"$T/lines.txt" # no newline after the last line
rm "$T/lines.txt.tmp"
run_case disk-large-arrays
expect_output disk-large-arrays
{ printf 'first\nchanged\n'; tail -n +3 "$T/lines.txt"; } >"$SCRATCH/edited"
cmp -s "$T/edited.txt" "$SCRATCH/edited" || fail "edited.txt differs"
cmp -s "$T/again.txt" "$T/lines.txt" || fail "again.txt differs from the loaded file"
# The grown array: the file's lines, empty lines up to 3999, then "beyond"; every byte complemented.
{ cat "$T/lines.txt"; for i in $(seq 3000 4000); do printf '\n'; done; printf 'beyond'; } |
  perl -0777 -pe '$_ = ~$_' >"$SCRATCH/grown"
cmp -s "$T/grown.bin" "$SCRATCH/grown" || fail "grown.bin differs"
expect_no_strays
finish
