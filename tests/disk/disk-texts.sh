# Texts, arrays, merge and byte names through the engine, checked byte for byte from outside.
source "$(dirname "$0")/support.bash"
printf 'a,b,' >"$T/abc.txt"
printf 'x,y' >"$T/xy.txt"
printf 'ab\0cd' >"$T/zero.bin"
printf 'ef\0g' >"$T/tail.bin"
mkdir "$T/names"
printf 'latin' >"$T/names/caf"$'\xe9'".txt"
printf 'utf8' >"$T/names/na"$'\xc3\xaf'"ve-"$'\xe6\x97\xa5'".txt"
run_case disk-texts
expect_output disk-texts
expect_bytes "$T/plain.txt" 'hello, world'
expect_bytes "$T/coded.bin" '\227\232\223\223\220'
expect_bytes "$T/joined.txt" 'a\001b\001c'
expect_bytes "$T/lines.txt" 'a;b;c'
expect_bytes "$T/joined.bin" '\236\304\235\304\234'
expect_bytes "$T/merged.bin" 'ab\0cdef\0g'
expect_bytes "$T/half.bin" 'ab\0cd'
expect_bytes "$T/names/caf"$'\xe9'".txt.copy" 'latin'
expect_bytes "$T/names/na"$'\xc3\xaf'"ve-"$'\xe6\x97\xa5'".txt.copy" 'utf8'
expect_no_strays
finish
