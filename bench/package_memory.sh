#!/usr/bin/env bash
# Peak memory (maximum resident set size) and time of `vop pack` and `vop unpack` on an object whose
# main member is 400 MB, and of `vop compress` / `vop expand` on that file, side by side with
# `gzip -6` / `gunzip` on the same file. A second, small member makes unpacking use both threads.
# Usage: bench/package_memory.sh [VOP] [MEGABYTES]
set -euo pipefail
vop=${1:-build/bin/vop}
megabytes=${2:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/object" "$work/out"

# The member: the codec benchmark's mixed corpus (text, sources, programs) repeated to the size, so it
# compresses like real files rather than like zeros.
bash "$(dirname "$0")/make_codec_corpus.sh" "$work/corpus" >/dev/null
bytes=$((megabytes * 1000 * 1000))
cat "$work"/corpus/*.bin >"$work/piece"
while (($(stat -c %s "$work/object/big.bin" 2>/dev/null || echo 0) < bytes)); do
    cat "$work/piece" >>"$work/object/big.bin"
done
truncate -s "$bytes" "$work/object/big.bin"
head -c 2000000 "$work/piece" >"$work/object/small.txt"

# measure NAME COMMAND...: one row with the peak resident set and the elapsed time.
measure() {
    local name=$1
    shift
    /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null
    read -r kilobytes seconds <"$work/time"
    printf '%-14s %10.1f MB %9.1f s\n' "$name" "$(awk -v k="$kilobytes" 'BEGIN { print k / 1024 }')" "$seconds"
}

printf 'member: %d bytes (and a 2 MB member beside it)\n' "$bytes"
printf '%-14s %13s %11s\n' "" "peak RSS" "time"
measure "vop pack" "$vop" pack "$work/object" -o "$work/object.vop"
measure "vop unpack" "$vop" unpack "$work/object.vop" -C "$work/out"
cmp "$work/object/big.bin" "$work/out/big.bin" && cmp "$work/object/small.txt" "$work/out/small.txt"
rm -r "$work/out"
measure "vop compress" "$vop" compress "$work/object/big.bin" "$work/big.z"
measure "vop expand" "$vop" expand "$work/big.z" "$work/big.out"
cmp "$work/object/big.bin" "$work/big.out"
rm "$work/big.out"
measure "gzip -6" sh -c "gzip -6 -c '$work/object/big.bin' >'$work/big.gz'"
measure "gunzip" sh -c "gunzip -c '$work/big.gz' >'$work/big.out'"
printf 'package: %d bytes, gzip: %d bytes\n' "$(stat -c %s "$work/object.vop")" "$(stat -c %s "$work/big.gz")"
