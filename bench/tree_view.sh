#!/usr/bin/env bash
# Tree view figures of the engine against a bare Qt program with one QTreeWidget (bench/bare_qt_tree.cpp),
# one run each, both on Qt's offscreen platform (drawing into memory, as under a compositor):
#   new:    100,000 `selecteditem.new` calls (each after the selected item), until the tree is drawn;
#   save:   writing those 100,000 lines; load: reading them back into the tree, until it is drawn;
#   memory: peak resident memory of each program with its filled tree;
#   idle:   CPU time (user + system) over IDLE_SECONDS of an engine object idling with a filled tree
#           and of one without a tree, taken from /proc once the tree is filled.
# Phase times are taken outside the programs: each prints a line as a phase ends, and this script
# stamps the lines as they arrive.
# usage: bench/tree_view.sh [BUILD_DIR] (default: build); COUNT and IDLE_SECONDS may be set.
set -euo pipefail
source "$(dirname "$0")/bench_setup.bash"

build=${1:-build}
count=${COUNT:-100000}
idle_seconds=${IDLE_SECONDS:-20}
bench_setup "$build" vop rovavudar bare_qt_tree
export QT_QPA_PLATFORM=offscreen

# Prints "LABEL MILLISECONDS" for each "LABEL" line read, the time since the line before.
stamp() {
  local before now label
  before=$(date +%s%N)
  while read -r label _; do
    now=$(date +%s%N)
    case $label in start|new|save|load) echo "$label $(((now - before) / 1000000))" ;; esac
    before=$now
  done
}

# The engine: each phase ends with a queued event, so the tree is laid out and drawn before the line.
make_package tree "event.load()
  window.main.pos(0,0,300,300)
  treeview.main.pos(0,0,300,300)
  treeview.main.visible(1)
  doevent.fill(50)
event.end()
event.fill()
  system.message(start)
  for(&i,1,$((count + 1)))
    treeview.main.selecteditem.new(\"item \"&i)
  for.next()
  doevent.filled(0)
event.end()
event.filled()
  system.message(new)
  treeview.main.savetofile(\"$work/engine.txt\")
  system.message(save)
  treeview.main.loadfromfile(\"$work/engine.txt\")
  doevent.loaded(0)
event.end()
event.loaded()
  system.message(load)
  app.close()
event.end()" >/dev/null

echo "== $count items: engine"
/usr/bin/time -f "peak %M KB" -o "$work/engine.mem" "$bin/rovavudar" --headless --timeout 600 "$work/tree.vop" | stamp
cat "$work/engine.mem"
echo "== $count items: bare Qt"
/usr/bin/time -f "peak %M KB" -o "$work/bare.mem" \
  sh -c 'echo start; exec "$0" --new "$1" "$2" --load "$2"' "$bin/bare_qt_tree" "$count" "$work/bare.txt" | stamp
cat "$work/bare.mem"
cmp -s "$work/engine.txt" "$work/bare.txt" && echo "both saved the same $(wc -l < "$work/engine.txt") lines"

# Idle: CPU time of an object with a filled tree and of one without, each idling the same time.
make_package idle_tree "event.load()
  window.main.pos(0,0,300,300)
  treeview.main.pos(0,0,300,300)
  treeview.main.visible(1)
  for(&i,1,$((count + 1)))
    treeview.main.selecteditem.new(\"item \"&i)
  for.next()
event.end()" >/dev/null
make_package idle_plain "event.load()
  window.main.pos(0,0,300,300)
event.end()" >/dev/null
# CPU ticks (user + system) of a process, from /proc.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
for object in idle_tree idle_plain; do
  "$bin/rovavudar" --headless --timeout $((idle_seconds + 10)) "$work/$object.vop" >/dev/null 2>&1 &
  pid=$!
  sleep 5 # filled and drawn
  before=$(cpu_ticks "$pid")
  sleep "$idle_seconds"
  after=$(cpu_ticks "$pid")
  echo "$object: $((after - before)) CPU ticks ($(getconf CLK_TCK) a second) over ${idle_seconds}s of idling"
  wait "$pid" || true
done
