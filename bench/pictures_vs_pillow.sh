#!/usr/bin/env bash
# The picture transfers of the engine against Pillow on the same two 1920 x 1080 pictures, one run:
# each operation 20 times between two clock reads (the engine: two `time.tick.get()` reads around a loop
# of 20 commands, so start-up and loading are left out). Prints milliseconds for the 20 and the ratio.
#   blend      draw.-1.copyfrom.-2 at opacity 50        vs Image.blend(a, b, 0.5)
#   rect       draw.-1.rect(...) at opacity 50          vs Image.blend(a, b, 0.5)
#   resize     scaled copy to 3840 x 2160               vs a.resize((3840, 2160), NEAREST)
#   transpose  draw.-3.rotate.-1(1)                      vs a.transpose(ROTATE_90)
#   composite  draw.-1.brushfrom.-2(..., 16777215, 100) vs Image.composite(a, b, mask)
# usage: bench/pictures_vs_pillow.sh [BUILD_DIR] (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The engine's pictures are two filled 1920 x 1080 surfaces: none of the timed loops depends on the
# pixel values (every pixel is read and written), and Pillow's come from a fixed byte pattern.

mkdir "$work/object"
cat > "$work/object/identity.z" <<Z
event.load()
  draw.-1.rect(0,0,1920,1080,3368601)
  draw.-2.rect(0,0,1920,1080,10053171)
  draw.-3.size(1,1)
  &start=time.tick.get()
  for(&i,1,20)
    draw.-1.copyfrom.-2(0,0,1920,1080,0,0,1920,1080,50)
  for.next()
  &end=time.tick.get()
  system.message("blend "s(&end-&start))
  &start=time.tick.get()
  for(&i,1,20)
    draw.-1.rect(0,0,1920,1080,6710835,0,50)
  for.next()
  &end=time.tick.get()
  system.message("rect "s(&end-&start))
  draw.-4.size(3840,2160)
  &start=time.tick.get()
  for(&i,1,20)
    draw.-4.copyfrom.-1(0,0,1920,1080,0,0,3840,2160)
  for.next()
  &end=time.tick.get()
  system.message("resize "s(&end-&start))
  &start=time.tick.get()
  for(&i,1,20)
    draw.-3.rotate.-1(1)
  for.next()
  &end=time.tick.get()
  system.message("transpose "s(&end-&start))
  &start=time.tick.get()
  for(&i,1,20)
    draw.-1.brushfrom.-2(0,0,1920,1080,0,0,16777215,100,r)
  for.next()
  &end=time.tick.get()
  system.message("composite "s(&end-&start))
  app.close()
event.end()
Z
engine=$(cd "$work/object" && "$bin/vop" run identity.z --headless --timeout 300)
pillow=$(/usr/bin/python3 bench/pillow_pictures.py)
echo "operation engine_ms pillow_ms ratio (20 runs each, 1920x1080)"
for name in blend rect resize transpose composite; do
  # time.tick.get counts units of 1/200,000 second.
  mine=$(awk -v n="$name" '$1 == n { printf "%.1f", $2 / 200 }' <<<"$engine")
  peer_name=$name
  [[ $name == rect ]] && peer_name=blend
  theirs=$(awk -v n="$peer_name" '$1 == n { print $2 }' <<<"$pillow")
  awk -v n="$name" -v a="${mine:-nan}" -v b="${theirs:-nan}" 'BEGIN { printf "%-10s %8s %8s %6.2f\n", n, a, b, (b > 0 ? a / b : 0) }'
done
