#!/usr/bin/env bash
# Builds the codec's mixed benchmark corpus from files on this machine: about 10 MB in three files,
# text (documentation), source (C and C++ headers) and binary (programs), each about a third.
# Usage: bench/make_codec_corpus.sh FOLDER [TOTAL_BYTES]
set -euo pipefail
folder=${1:?usage: make_codec_corpus.sh FOLDER [TOTAL_BYTES]}
total=${2:-10000000}
part=$((total / 3))
mkdir -p "$folder"

# Files in a fixed order so that the corpus is the same from run to run on one machine.
gather() { find "$@" -type f -size +1k 2>/dev/null | LC_ALL=C sort; }

gather /usr/share/doc ! -name '*.gz' | xargs -d '\n' cat 2>/dev/null | head -c "$part" >"$folder/text.bin" || true
gather /usr/include \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' \) |
    xargs -d '\n' cat 2>/dev/null | head -c "$part" >"$folder/source.bin" || true
gather /usr/bin -perm -u+x | xargs -d '\n' cat 2>/dev/null | head -c "$part" >"$folder/binary.bin" || true

ls -l "$folder"
