#!/usr/bin/env bash
# CPU of moving windows against a bare Qt program, in one run under one Xvfb display:
#   gliding: an object whose 10 windows glide and bounce (one pixel per 20 ms step, no friction) for
#            SECONDS seconds, against bare_qt_motion moving 10 frameless windows one pixel per 20 ms
#            tick with one QTimer for as long (target: at most 2x the bare program's CPU);
#   at rest: an object whose 10 windows glided until they rested (`anim:end`) and then stay SECONDS
#            seconds, against the same object whose windows never moved (target: at most 1.1x).
# CPU is user + system time of the whole process, median of RUNS runs (default 3).
# usage: bench/motion_cpu.sh [BUILD_DIR] (default: build); RUNS and MOTION_SECONDS may be set.
set -euo pipefail
source "$(dirname "$0")/bench_setup.bash"
in_xvfb "$@"

build=${1:-build}
runs=${RUNS:-3}
seconds=${MOTION_SECONDS:-20}
bench_setup "$build" vop rovavudar bare_qt_motion

# Ten 40x40 windows in a row of places; MOTION runs for each window &w.
windows_source() { # MOTION END_EVENT
  cat <<SOURCE
event.load()
  window.main.pos.now(0, 0, 10, 10)
  &i=s(0)
  &rested=s(0)
  while(&i<10)
    &w=window.create(1)
    window.&w.pos.now(num.compute(20+&i*60), num.compute(20+&i*40), 40, 40)
    anim.&w.sensibility(10)
    $1
    var.inc(i)
  while.end()
  $2
event.end()
event.anim:end()
  var.inc(rested)
  if(&rested==10)
    doevent.bye($((seconds * 1000)))
  if.end()
event.end()
event.bye()
  app.close()
event.end()
SOURCE
}
gliding=$(make_package gliding "$(windows_source 'anim.&w.friction(0)
    anim.&w.direction(num.compute(&i*37+15))
    anim.&w.speed(1)' "doevent.bye($((seconds * 1000)))")")
rested=$(make_package rested "$(windows_source 'anim.&w.friction(10)
    anim.&w.direction(num.compute(&i*37+15))
    anim.&w.speed(3)' '')")
still=$(make_package still "$(windows_source '' "doevent.bye($((seconds * 1000)))")")

cpu_run() { # COMMAND...: CPU seconds of one run
  /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.2f\n", $1 + $2}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cpu_median() { # COMMAND...
  for _ in $(seq "$runs"); do cpu_run "$@"; done | median
}

bare=$(cpu_median "$bin/bare_qt_motion" "$seconds")
glide=$(cpu_median "$bin/rovavudar" "$gliding")
rest=$(cpu_median "$bin/rovavudar" "$rested")
never=$(cpu_median "$bin/rovavudar" "$still")
awk -v s="$seconds" -v r="$runs" -v b="$bare" -v g="$glide" -v rest="$rest" -v n="$never" 'BEGIN {
  printf "gliding %d s, median of %d: CPU bare %.2f s, engine %.2f s, ratio %.2f (target <= 2: %s)\n", s, r, b, g, g / b, g <= 2 * b ? "met" : "missed"
  printf "%d s after every anim:end: CPU %.2f s, windows that never moved %.2f s, ratio %.2f (target <= 1.1: %s)\n", s, rest, n, (n > 0 ? rest / n : 0), rest <= 1.1 * n || rest - n < 0.02 ? "met" : "missed"
}'
