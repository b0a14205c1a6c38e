# FIFOs, devices, folders, a 5 GiB sparse file, a link and a read error: nothing blocks or wraps.
source "$(dirname "$0")/support.bash"
mkfifo "$T/fifo"
mkdir "$T/sub"
truncate -s 5G "$T/sparse"
printf 'hello' >"$T/target"
ln -s target "$T/link"
run_case disk-special
expect_output disk-special
[ -p "$T/fifo" ] || fail "the FIFO was replaced"
[ -e "$T/fifo.copy" ] && fail "a copy of the FIFO was made"
[ "$(stat -c %s "$T/sparse")" == 5368709120 ] || fail "the sparse file changed"
expect_no_strays
finish
