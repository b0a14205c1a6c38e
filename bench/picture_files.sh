#!/usr/bin/env bash
# Picture files against Pillow on the same 1920 x 1080 picture: JPEG save and load at quality 80 and
# BMP save and load, 20 of each timed between two tick reads (start-up excluded), one run; then the
# peak memory of ten 1920 x 1080 store entries against an engine that makes none.
# Usage: bench/picture_files.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
vop="$build/bin/vop"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

cat >"$work/files.z" <<'Z'
event.load()
  &dir=app.getparam(1)
  // A picture with some detail: bands of colour and diagonal lines.
  draw.-1.size(1920, 1080)
  for(&i,0,24)
    draw.-1.rect(num.compute(&i*80), 0, 80, 1080, num.compute(&i*699050))
    draw.-1.line(num.compute(&i*80), 0, num.compute(1920-&i*80), 1080, 3, 16777215)
  for.next()
  &t=time.chrono.get()
  for(&i,0,20)
    &r=draw.-1.save(&dir"/p.jpg", 80)
  for.next()
  system.message("jpeg save "num.compute((time.chrono.get()-&t)/20)" ms")
  &t=time.chrono.get()
  for(&i,0,20)
    &r=draw.-2.load(&dir"/p.jpg")
  for.next()
  system.message("jpeg load "num.compute((time.chrono.get()-&t)/20)" ms")
  &t=time.chrono.get()
  for(&i,0,20)
    &r=draw.-1.save(&dir"/p.bmp", 24)
  for.next()
  system.message("bmp save "num.compute((time.chrono.get()-&t)/20)" ms")
  &t=time.chrono.get()
  for(&i,0,20)
    &r=draw.-3.load(&dir"/p.bmp")
  for.next()
  system.message("bmp load "num.compute((time.chrono.get()-&t)/20)" ms")
  app.close()
event.end()
Z
echo "engine:"
"$vop" run "$work/files.z" --headless --timeout 300 -- "$work" 2>/dev/null
echo "Pillow:"
/usr/bin/python3 - "$work" <<'PY'
import sys, time
from PIL import Image
d = sys.argv[1]
im = Image.open(d + "/p.bmp"); im.load()
def timed(what, f):
    t = time.perf_counter()
    for _ in range(20): f()
    print(f"{what} {(time.perf_counter() - t) / 20 * 1000:.0f} ms")
timed("jpeg save", lambda: im.save(d + "/q.jpg", quality=80))
timed("jpeg load", lambda: Image.open(d + "/p.jpg").load())
timed("bmp save", lambda: im.save(d + "/q.bmp"))
timed("bmp load", lambda: Image.open(d + "/p.bmp").load())
PY

memory() { # memory COUNT: peak resident kB of an engine that fills COUNT store entries
  cat >"$work/m.z" <<Z
event.load()
  for(&i,1,$(($1 + 1)))
    draw.-&i.size(1920, 1080)
  for.next()
  app.close()
event.end()
Z
  "$vop" pack "$work" -o "$work/m.vop" >/dev/null 2>&1 || true
  "$vop" compile "$work/m.z" -o "$work/obj/identity.zexe" >/dev/null
  "$vop" pack "$work/obj" -o "$work/m.vop" >/dev/null
  /usr/bin/time -f %M "$build/bin/rovavudar" --headless --timeout 30 "$work/m.vop" 2>&1 >/dev/null | tail -1
}
mkdir -p "$work/obj"
none=$(memory 0)
ten=$(memory 10)
echo "ten 1920x1080 entries: peak $ten kB against $none kB without: $(((ten - none) / 1024)) MB more"
