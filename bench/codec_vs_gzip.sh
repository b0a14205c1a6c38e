#!/usr/bin/env bash
# Times `vop compress` / `vop expand` against `gzip -6` / `gunzip` on the mixed corpus, in one run.
# Usage: bench/codec_vs_gzip.sh [VOP] [CORPUS_FOLDER]
# Prints throughput in MB/s of uncompressed data (best of 3 runs), compressed sizes and the ratios.
# Times are CPU seconds (user + system), which other load on a shared machine disturbs less than
# wall-clock time.
set -euo pipefail
vop=${1:-build/bin/vop}
corpus=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -z "$corpus" ]]; then
    corpus="$work/corpus"
    bash "$(dirname "$0")/make_codec_corpus.sh" "$corpus" >/dev/null
fi
cat "$corpus"/*.bin >"$work/mixed"
size=$(stat -c %s "$work/mixed")

# best_of COMMAND...: the smallest CPU time of three runs, in nanoseconds.
best_of() {
    local best=0 took
    for _ in 1 2 3; do
        took=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null; } 2>&1 | awk '{ printf "%d", ($1 + $2) * 1e9 }')
        if ((best == 0 || took < best)); then best=$took; fi
    done
    echo "$best"
}
rate() { awk -v bytes="$size" -v ns="$1" 'BEGIN { printf "%.1f", bytes / 1e6 / (ns / 1e9) }'; }

vop_c=$(best_of "$vop" compress "$work/mixed" "$work/mixed.z")
vop_d=$(best_of "$vop" expand "$work/mixed.z" "$work/mixed.out")
cmp -s "$work/mixed" "$work/mixed.out" || { echo "codec round trip differs" >&2; exit 1; }
gz_c=$(best_of sh -c "gzip -6 -c '$work/mixed' >'$work/mixed.gz'")
gz_d=$(best_of sh -c "gunzip -c '$work/mixed.gz' >'$work/mixed.gunzip'")

printf 'corpus: %d bytes (text, source, binary)\n' "$size"
printf '%-8s %12s %12s %14s\n' "" "compress" "expand" "size"
printf '%-8s %9s MB/s %7s MB/s %14d\n' "vop" "$(rate "$vop_c")" "$(rate "$vop_d")" "$(stat -c %s "$work/mixed.z")"
printf '%-8s %9s MB/s %7s MB/s %14d\n' "gzip -6" "$(rate "$gz_c")" "$(rate "$gz_d")" "$(stat -c %s "$work/mixed.gz")"
awk -v a="$vop_c" -v b="$gz_c" -v c="$vop_d" -v d="$gz_d" \
    'BEGIN { printf "vop / gzip throughput: compress %.2fx, expand %.2fx\n", b / a, d / c }'
