# Copy, move, links, hard links, modes, dates, folders and the codec, checked from outside.
source "$(dirname "$0")/support.bash"
printf 'alpha' >"$T/a"
ln "$T/a" "$T/hard"
printf 'old' >"$T/kept"
printf 'moving' >"$T/moving"
chmod 640 "$T/moving"
printf 'secret' >"$T/private"
chmod 600 "$T/private"
printf 'ro' >"$T/readonly"
chmod 444 "$T/readonly"
printf 'before' >"$T/linked"
ln -s linked "$T/link"
printf 'dated' >"$T/dated"
touch -d '2001-02-03 04:05:06' "$T/a"
mkdir "$T/rel-stays"
run_case disk-copy-move
# The working folder is not the case folder: `rel` there is made by the script run's own folder.
expect_output disk-copy-move
expect_bytes "$T/a" 'alpha'
expect_bytes "$T/hard" 'alpha'
[ "$(stat -c %h "$T/a")" == 2 ] || fail "the hard link was broken"
expect_bytes "$T/b" 'alpha'
expect_bytes "$T/kept" 'old'
expect_bytes "$T/moved" 'moving'
[ -e "$T/moving" ] && fail "the moved file is still there"
expect_mode "$T/moved" 640
expect_mode "$T/private.copy" 600
expect_mode "$T/readonly.copy" 644
[ "$(stat -c %Y "$T/b")" == "$(stat -c %Y "$T/a")" ] || fail "the copy did not keep the date"
[ -L "$T/link" ] || fail "the link was replaced by a file"
expect_bytes "$T/linked" 'alpha'
expect_bytes "$T/a.back" 'alpha'
[ -d "$T/x/y" ] || fail "a folder that was not empty was removed"
expect_no_strays
finish
