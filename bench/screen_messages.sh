#!/usr/bin/env bash
# Screen copies and engine messages against named peers, in one run:
#   copy:    a whole-screen `screen.copyto` (1280x1024) against `xwd -root` under the same Xvfb: the
#            engine's time per copy over COPIES copies in one run, xwd's median of COPIES runs (each a
#            whole process, as a person would run it; its output goes to /dev/null);
#   message: a 64,999-character text from one engine to another (start, characters, end: one datagram
#            each) against a python3 sender and receiver pair passing the same datagrams over the
#            same kind of socket (Unix datagram, connected, sender waiting while the queue is full);
#   idle:    CPU time an engine with its message socket uses over IDLE_SECONDS of idling.
# usage: bench/screen_messages.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
copies=${COPIES:-20}
idle_seconds=${IDLE_SECONDS:-10}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb
xsetroot -solid '#405060'

package() { # NAME SOURCE
  mkdir -p "$work/$1"
  printf '%s\n' "$2" >"$work/$1.z"
  "$bin/vop" compile "$work/$1.z" -o "$work/$1/identity.zexe" >/dev/null
  "$bin/vop" pack "$work/$1" -o "$work/$1.vop" >/dev/null
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# --- copy
package copy "event.load()
  screen.copyto.-1()
  time.chrono.start()
  &i=0
  while(&i<$copies)
    screen.copyto.-1()
    var.inc(i)
  while.end()
  system.message(\"copy \"time.chrono.stop())
  app.close()
event.end()"
engine_total=$("$bin/rovavudar" --headless --timeout 60 "$work/copy.vop" 2>/dev/null | sed -n 's/^copy //p')
xwd_times=()
for _ in $(seq "$copies"); do
  start=$(now_ms)
  xwd -root -silent >/dev/null
  xwd_times+=($(($(now_ms) - start)))
done
xwd_median=$(printf '%s\n' "${xwd_times[@]}" | sort -n | sed -n "$(((copies + 1) / 2))p")
echo "whole-screen copy 1280x1024: engine $(awk -v t="$engine_total" -v n="$copies" 'BEGIN{printf "%.1f", t/n}') ms per copy, xwd -root $xwd_median ms (median of $copies)"

# --- message
package receiver 'event.load()
  reg.save.shared("bench","receiver",window.main.handle())
event.end()
event.extern:received()
  system.message("received "time.chrono.get()" "str.len(extern.received()))
  app.close()
event.end()'
package sender 'event.load()
  doevent.look(20)
event.end()
event.look()
  &h=reg.load.shared("bench","receiver","0")
  if(&h=0)
    doevent.look(20)
  if.else()
    system.message("start "time.chrono.get())
    extern.sendstart(&h)
    &i=0
    while(&i<64999)
      extern.send(&h,65)
      var.inc(i)
    while.end()
    extern.sendfinish(&h)
    app.close()
  if.end()
event.end()'
"$bin/rovavudar" --headless --timeout 60 "$work/receiver.vop" >"$work/receiver.out" 2>/dev/null &
receiver=$!
"$bin/rovavudar" --headless --timeout 60 "$work/sender.vop" >"$work/sender.out" 2>/dev/null
wait "$receiver"
start=$(sed -n 's/^start //p' "$work/sender.out")
read -r end length < <(sed -n 's/^received //p' "$work/receiver.out")
cat >"$work/pair.py" <<'PY'
import os, socket, struct, sys, time
path = sys.argv[1]
receiver = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
receiver.bind(path)
count = 65001
if os.fork() == 0:
    sender = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sender.connect(path)
    for i in range(count):
        sender.send(struct.pack("=IIII", 0x524F5631, 0x8001, 1, 65000 if i == 0 else 66000 if i == count - 1 else 65))
    os._exit(0)
start = time.monotonic()
for i in range(count):
    receiver.recv(16)
print(round((time.monotonic() - start) * 1000))
os.wait()
PY
python_ms=$(python3 "$work/pair.py" "$work/pair.sock")
echo "64,999-character message: engines $((end - start)) ms ($length characters arrived), python3 pair $python_ms ms"

# --- idle
package idle 'event.load()
event.end()'
"$bin/rovavudar" --headless --timeout 120 "$work/idle.vop" >/dev/null 2>&1 &
idle=$!
pids+=($idle)
sleep 2
before=$(awk '{print $14 + $15}' "/proc/$idle/stat")
sleep "$idle_seconds"
after=$(awk '{print $14 + $15}' "/proc/$idle/stat")
echo "idle engine with its message socket: $((after - before)) clock ticks of CPU over ${idle_seconds} s ($(getconf CLK_TCK) ticks per second)"
