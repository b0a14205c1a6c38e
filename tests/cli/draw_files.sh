#!/usr/bin/env bash
# Picture files against an independent decoder (ImageMagick): the engine loads BMP (1, 4, 8 bits,
# RLE, 24 bits, 32-bit bit fields), ICO and JPEG fixtures made here and reads the pixels ImageMagick
# reads; it saves BMP at every depth and JPEG, and ImageMagick reads back what the engine drew.
source "$(dirname "$0")/support.bash"
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=convert
F="$SCRATCH/files"
mkdir -p "$F"

# colour_at FILE X Y: the pixel as the engine writes colours (0x00BBGGRR, decimal).
colour_at() {
  local hex
  hex=$("$CONVERT" "$1[0]" -alpha off -depth 8 -format "%[hex:p{$2,$3}]" info:)
  echo $((16#${hex:4:2} * 65536 + 16#${hex:2:2} * 256 + 16#${hex:0:2}))
}
near() { # near A B: every channel within 8
  local a=$1 b=$2 s
  for s in 0 8 16; do
    local d=$((((a >> s) & 255) - ((b >> s) & 255)))
    [ "${d#-}" -le 8 ] || return 1
  done
}

"$CONVERT" -size 4x2 xc:black -fill red -draw 'point 0,0' -fill lime -draw 'point 3,1' -fill blue -draw 'point 1,0' \
  -fill white -draw 'point 2,1' -type truecolor "BMP3:$F/f24.bmp"
"$CONVERT" "$F/f24.bmp" -type palette "BMP3:$F/f4.bmp"
"$CONVERT" -size 20x2 xc:navy -fill red -draw 'point 0,0' -fill lime -draw 'point 19,1' -type palette "BMP3:$F/f8.bmp"
"$CONVERT" "$F/f24.bmp" -type palette -compress RLE "BMP3:$F/frle.bmp"
"$CONVERT" "$F/f8.bmp" -type palette -compress RLE "BMP3:$F/frle8.bmp"
"$CONVERT" "$F/f24.bmp" -monochrome "BMP3:$F/f1.bmp"
"$CONVERT" "$F/f24.bmp" -alpha on "BMP:$F/f32.bmp"
"$CONVERT" "$F/f24.bmp" "$F/f.ico"
"$CONVERT" -size 32x16 xc:red -fill blue -draw 'rectangle 16,0 31,15' -quality 95 "$F/plain.jpg"
"$CONVERT" "$F/plain.jpg" -interlace Plane "$F/progressive.jpg"
"$CONVERT" "$F/plain.jpg" -colorspace Gray "$F/grey.jpg"

cat >"$SCRATCH/files.z" <<'Z'
event.load()
  &dir=app.getparam(1)
  &names[] = "f24.bmp^^f4.bmp^^f8.bmp^^frle.bmp^^frle8.bmp^^f1.bmp^^f32.bmp^^plain.jpg^^f.ico"
  // The icon draws without growing the surface: it gets the icon's size first.
  draw.-18.size(4, 2)
  for(&i,0,9)
    &name=&names[&i]
    &size=draw.-1&i.load(&dir"/"&name)
    system.message(&name" "&size" "draw.-1&i.getpixel(0, 0, 1, 0, 2, 1, 3, 1))
  for.next()
  system.message("progressive.jpg "draw.-20.load(&dir"/progressive.jpg")" "draw.-20.getpixel(4, 4, 24, 8))
  system.message("grey.jpg "draw.-21.load(&dir"/grey.jpg")" "draw.-21.getpixel(4, 4, 24, 8))
  system.message("png "draw.-22.load(&dir"/a.png"))
  draw.-30.rect(0, 0, 4, 2, 16777215)
  draw.-30.setpixel(0, 0, 255)
  draw.-30.setpixel(1, 0, 65280)
  draw.-30.setpixel(2, 0, 16711680)
  draw.-30.setpixel(3, 0, 0)
  for(&bits,1,33)
    if(str.len(str.pos(" 1 4 8 15 16 24 32 "," "&bits" ",1))>0)
      system.message("save "&bits" "draw.-30.save(&dir"/out"&bits".BMP", &bits))
    if.end()
  for.next()
  draw.-31.rect(0, 0, 16, 16, 16777215)
  draw.-31.rect(8, 0, 8, 16, 255)
  system.message("save jpg "draw.-31.save(&dir"/out.jpg", 90))
  system.message("save grey "draw.-30.save(&dir"/outgrey.jpg", 90, 1))
  system.message("save png "draw.-30.save(&dir"/out.png"))
  system.message("save nowhere "draw.-30.save(&dir"/no/such/folder/out.bmp"))
  draw.-32.load(&dir"/missing.bmp")
event.end()
event.error()
  system.message("error "?(str.pos(system.lasterror(),"Image cannot be found : ",1)>0,"missing",""))
  app.close()
event.end()
Z
expect_status 0 "$VOP" run "$SCRATCH/files.z" --headless --timeout 20 -- "$F"
[ -n "$OUT" ] || fail "no output; stderr: $ERR"

# Loading: sizes and the pixels ImageMagick reads from the same files.
for name in f24.bmp f4.bmp f8.bmp frle.bmp frle8.bmp f1.bmp f32.bmp f.ico; do
  line=$(printf '%s\n' "$OUT" | grep "^$name ")
  size=$(identify -format '%w^^%h' "$F/$name[0]")
  [ "$name" = f.ico ] && size=$(identify -format '%w' "$F/$name[0]")
  want="$name $size $(colour_at "$F/$name" 0 0)^^$(colour_at "$F/$name" 1 0)^^$(colour_at "$F/$name" 2 1)^^$(colour_at "$F/$name" 3 1)"
  [ "$line" = "$want" ] || fail "load $name: '$line', ImageMagick: '$want'"
done
for name in plain.jpg progressive.jpg grey.jpg; do
  line=$(printf '%s\n' "$OUT" | grep "^$name ")
  read -r _ size pixels <<<"$line"
  [ "$size" = "32^^16" ] || fail "load $name size: $line"
  a=${pixels%%^^*} b=${pixels##*^^}
  if [ "$name" = plain.jpg ]; then
    near "$a" "$(colour_at "$F/$name" 0 0)" || fail "$name (0,0): $a"
  else
    near "$a" "$(colour_at "$F/$name" 4 4)" || fail "$name (4,4): $a"
    near "$b" "$(colour_at "$F/$name" 24 8)" || fail "$name (24,8): $b"
  fi
done
expect_in "$OUT" "png 0^^0" "another extension loads nothing"

# Saving: every write answers success and ImageMagick reads what was drawn.
for bits in 1 4 8 15 16 24 32; do
  expect_in "$OUT" "save $bits success" "save at $bits bits"
  depth=$(identify -format '%[bmp:bits-per-pixel]' "$F/out$bits.BMP" 2>/dev/null)
  [ "$(identify -format '%wx%h' "$F/out$bits.BMP")" = 4x2 ] || fail "out$bits.BMP size"
  [ "$(colour_at "$F/out$bits.BMP" 0 1)" = 16777215 ] || fail "out$bits.BMP white"
  [ "$(colour_at "$F/out$bits.BMP" 3 0)" = 0 ] || fail "out$bits.BMP black"
  if [ "$bits" -ne 1 ]; then
    got="$(colour_at "$F/out$bits.BMP" 0 0) $(colour_at "$F/out$bits.BMP" 1 0) $(colour_at "$F/out$bits.BMP" 2 0)"
    [ "$got" = "255 65280 16711680" ] || fail "out$bits.BMP colours: $got (${depth})"
  fi
done
expect_in "$OUT" "save jpg success" "jpeg save"
near "$(colour_at "$F/out.jpg" 2 2)" 16777215 || fail "out.jpg white"
near "$(colour_at "$F/out.jpg" 13 13)" 255 || fail "out.jpg red"
[ "$(identify -format '%[colorspace]' "$F/outgrey.jpg")" = Gray ] || fail "grey jpeg is not grey"
expect_in "$OUT" "save png toolarge" "other extensions write nothing"
[ ! -e "$F/out.png" ] || fail "out.png was written"
expect_in "$OUT" "save nowhere toolarge" "a failed write is no success"
expect_in "$OUT" "error missing" "a missing file is reported"
finish
