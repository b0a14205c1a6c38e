#!/usr/bin/env bash
# The clipboard's pictures between the engine and another X client (xclip) on a real X server: the
# engine takes a PNG another program offers and offers its own picture, which xclip reads as PNG.
# Runs under xvfb-run with QT_QPA_PLATFORM=xcb.
source "$(dirname "$0")/../cli/support.bash"
CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=convert
"$CONVERT" -size 3x2 xc:white -fill red -draw 'point 0,0' "PNG24:$SCRATCH/in.png"
xclip -selection clipboard -t image/png -i "$SCRATCH/in.png"

cat >"$SCRATCH/clip.z" <<'Z'
event.load()
  system.message("format "system.clipboard.get.format())
  system.clipboard.get.image(-1)
  system.message("got "draw.-1.width()"x"draw.-1.height()" "draw.-1.getpixel(0, 0, 2, 1))
  draw.-2.rect(0, 0, 4, 3, 16711680)
  draw.-2.setpixel(3, 2, 65280)
  system.clipboard.set.image(-2)
  system.message("offered")
  // Stays the clipboard's owner while the other program reads.
  doevent.done(5000)
event.end()
event.done()
  app.close()
event.end()
Z
"$VOP" run "$SCRATCH/clip.z" --headless --timeout 20 >"$SCRATCH/out" 2>"$SCRATCH/err" &
engine=$!
for _ in $(seq 1 100); do
  grep -q offered "$SCRATCH/out" && break
  sleep 0.1
done
xclip -selection clipboard -t image/png -o >"$SCRATCH/out.png" 2>"$SCRATCH/xclip.err" || fail "xclip read: $(cat "$SCRATCH/xclip.err")"
wait "$engine" || fail "engine exited with $?: $(cat "$SCRATCH/err")"
OUT="$(cat "$SCRATCH/out")"
expect_in "$OUT" "format bitmap" "the other program's picture is seen"
expect_in "$OUT" "got 3x2 255^^16777215" "the engine takes the other program's picture"
[ "$(identify -format '%wx%h' "$SCRATCH/out.png" 2>/dev/null)" = 4x3 ] || fail "the engine's picture is not 4x3"
[ "$("$CONVERT" "$SCRATCH/out.png" -alpha off -format '%[hex:p{0,0}] %[hex:p{3,2}]' info: 2>/dev/null)" = "0000FF 00FF00" ] ||
  fail "the engine's picture reads wrong"
finish
