#!/usr/bin/env bash
# Window outlines under one Xvfb display:
#   build: `shape.from` of a 300 x 300 picture (a disc on magenta) ROUNDS times in one object, against
#          bare_qt_shape making the same outline with QImage::createMaskFromColor, QRegion and setMask
#          as often (target: at most 2x the bare program's time);
#   at rest: CPU of an object whose main window is shaped (and keyed) and then idles SECONDS seconds,
#          against the same object without an outline (target: no more than the unshaped one).
# Times are the median of RUNS runs (default 3).
# usage: bench/shape.sh [BUILD_DIR] (default: build); RUNS, ROUNDS and IDLE_SECONDS may be set.
set -euo pipefail
source "$(dirname "$0")/bench_setup.bash"
in_xvfb "$@"

build=${1:-build}
runs=${RUNS:-3}
rounds=${ROUNDS:-200}
seconds=${IDLE_SECONDS:-20}
bench_setup "$build" vop rovavudar bare_qt_shape
export QT_QPA_PLATFORM=xcb

picture_on() { # IMAGE
  printf '%s' "window.main.pos.now(0, 0, 300, 300)
  draw.$1.size(300, 300)
  draw.$1.rect(0, 0, 300, 300, 16711935)
  draw.$1.ellipse(0, 0, 300, 300, 16777215)"
}
building=$(make_package building "event.load()
  $(picture_on -1)
  &i=s(0)
  time.chrono.start()
  while(&i<$rounds)
    window.main.shape.from.-1()
    var.inc(i)
  while.end()
  system.message(time.chrono.stop())
  app.close()
event.end()")
idle_source() { # SHAPING
  cat <<SOURCE
event.load()
  $(picture_on m)
  $1
  doevent.bye($((seconds * 1000)))
event.end()
event.bye()
  app.close()
event.end()
SOURCE
}
shaped=$(make_package shaped "$(idle_source 'window.main.shape.from.m()
  window.main.transparency(16711935)')")
plain=$(make_package plain "$(idle_source '')")

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
engine_ms() { "$bin/rovavudar" --headless "$building" | grep -o '^[0-9]*' | tail -1; }
bare_ms() { "$bin/bare_qt_shape" "$rounds" | awk '{print $1}'; }
cpu_run() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.2f\n", $1 + $2}'; }

engine=$(for _ in $(seq "$runs"); do engine_ms; done | median)
bare=$(for _ in $(seq "$runs"); do bare_ms; done | median)
shaped_cpu=$(for _ in $(seq "$runs"); do cpu_run "$bin/rovavudar" "$shaped"; done | median)
plain_cpu=$(for _ in $(seq "$runs"); do cpu_run "$bin/rovavudar" "$plain"; done | median)
awk -v n="$rounds" -v r="$runs" -v e="$engine" -v b="$bare" -v s="$seconds" -v sc="$shaped_cpu" -v pc="$plain_cpu" 'BEGIN {
  printf "shape.from 300x300 x %d, median of %d: engine %d ms (%.3f ms each), bare Qt %d ms (%.3f ms each), ratio %.2f (target <= 2: %s)\n", n, r, e, e / n, b, b / n, (b > 0 ? e / b : 0), e <= 2 * b ? "met" : "missed"
  printf "idle %d s: CPU shaped and keyed %.2f s, unshaped %.2f s (target: no more: %s)\n", s, sc, pc, sc <= pc + 0.02 ? "met" : "missed"
}'
