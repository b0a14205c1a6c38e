#!/usr/bin/env bash
# Makes the picture fuzz target's seeds with ImageMagick: small BMP files at every depth it writes,
# run-length BMP, an icon and JPEG files (baseline, progressive, grey). Usage: make_picture_seeds.sh DIR
set -euo pipefail
out="${1:?usage: make_picture_seeds.sh DIR}"
mkdir -p "$out"
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
"$convert" -size 5x3 xc:navy -fill red -draw 'point 0,0' -fill lime -draw 'point 4,2' -type truecolor "BMP3:$out/24.bmp"
"$convert" "$out/24.bmp" -type palette "BMP3:$out/4.bmp"
"$convert" "$out/24.bmp" -type palette -compress RLE "BMP3:$out/rle.bmp"
"$convert" "$out/24.bmp" -monochrome "BMP3:$out/1.bmp"
"$convert" "$out/24.bmp" -alpha on "BMP:$out/32.bmp"
"$convert" "$out/24.bmp" "$out/icon.ico"
"$convert" "$out/24.bmp" -quality 80 "$out/plain.jpg"
"$convert" "$out/24.bmp" -interlace Plane "$out/progressive.jpg"
"$convert" "$out/24.bmp" -colorspace Gray "$out/grey.jpg"
