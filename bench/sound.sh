#!/usr/bin/env bash
# Sound figures, one run each, against a private PulseAudio server whose sink writes into a pipe in
# real time (as the sound tests use):
#   play:      extra CPU time (user + system) of the engine playing 10 s of 44.1 kHz stereo wave on one
#              channel, over the same engine idling as long, next to paplay playing the same file;
#   empty:     threads and resident memory of an engine with 64 channels without a file, next to the
#              same engine without channels;
#   loaded:    CPU time over IDLE_SECONDS of an engine with 64 loaded (not playing) channels, next to
#              the idle engine over the same time.
# usage: bench/sound.sh [BUILD_DIR] (default: build); IDLE_SECONDS may be set.
set -euo pipefail

build=${1:-build}
idle_seconds=${IDLE_SECONDS:-10}
bin=$(cd "$build/bin" && pwd)
for tool in pulseaudio paplay python3; do
  command -v "$tool" >/dev/null || { echo "$tool missing: scripts/setup.sh installs it" >&2; exit 1; }
done
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME"

mkfifo "$work/sink"
cat "$work/sink" >/dev/null &
reader=$!
HOME="$work" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-pipe-sink file=$work/sink use_system_clock_for_timing=yes" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/socket" >"$work/pulse.log" 2>&1 &
server=$!
trap 'kill $server $reader 2>/dev/null; wait $server $reader 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -S "$work/socket" ]] && break; sleep 0.1; done
export PULSE_SERVER="unix:$work/socket"

python3 - "$work/ten.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2); out.setsampwidth(2); out.setframerate(44100)
    frame = lambda i: struct.pack("<hh", int(8000 * math.sin(i / 20)), int(8000 * math.sin(i / 30)))
    out.writeframes(b"".join(frame(i) for i in range(441000)))
PY

ticks=$(getconf CLK_TCK)
cpu_ms() { # CPU time of a process so far, in ms
  local fields
  read -ra fields <"/proc/$1/stat"
  echo $(((fields[13] + fields[14]) * 1000 / ticks))
}
# package NAME SOURCE
package() {
  mkdir -p "$work/$1"
  printf '%s\n' "$2" >"$work/$1/identity.z"
  "$bin/vop" pack "$work/$1" -o "$work/$1.vop" >/dev/null
}
# run_until NAME LINE: starts the engine on the package and waits until it printed LINE; pid in $engine
run_until() {
  "$bin/rovavudar" --headless "$work/$1.vop" >"$work/$1.out" 2>"$work/$1.err" &
  engine=$!
  for _ in $(seq 600); do grep -qx "$2" "$work/$1.out" && return 0; sleep 0.1; done
  echo "$1 never printed $2" >&2
  cat "$work/$1.err" >&2
  exit 1
}
stop_engine() {
  kill -TERM "$engine"
  wait "$engine" || true
}
wait_gone() { # the engine ends by itself
  wait "$engine" || true
}
# CPU of a whole process run: user + system in ms, from /usr/bin/time
run_cpu_ms() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%d\n", ($1 + $2) * 1000 }' "$work/time"
}

wait_source="event.wait()
  doevent.wait(600000)
event.end()"

# play: the engine playing the file against the engine idling for as long.
package play "event.load()
  &c=sound.channel.create(\"$work/ten.wav\")
event.end()
event.sound:channel:loaded()
  sound.&c.play()
event.end()
event.sound:channel:finished()
  app.close()
event.end()"
package sleeper "event.load()
  doevent.bye(10000)
event.end()
event.bye()
  app.close()
event.end()"
paplay_ms=$(run_cpu_ms paplay "$work/ten.wav")
play_ms=$(run_cpu_ms "$bin/rovavudar" --headless "$work/play.vop")
sleeper_ms=$(run_cpu_ms "$bin/rovavudar" --headless "$work/sleeper.vop")
extra=$((play_ms - sleeper_ms))
echo "play 10 s of 44.1 kHz stereo: engine ${play_ms} ms CPU, idle engine ${sleeper_ms} ms, extra ${extra} ms; paplay ${paplay_ms} ms (ratio $(awk -v a="$extra" -v b="$paplay_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'))"

# empty: 64 channels without a file against none.
package idle "event.load()
  system.message(\"ready\")
  doevent.wait()
event.end()
$wait_source"
package empty "event.load()
  for(&i,0,64)
    sound.channel.create()
  for.next()
  system.message(\"ready\")
  doevent.wait()
event.end()
$wait_source"
footprint() { # threads and resident kB of $engine
  echo "$(ls "/proc/$engine/task" | wc -l) threads, $(awk '/VmRSS/ { print $2 }' "/proc/$engine/status") kB resident"
}
run_until idle ready
sleep 1
idle_cpu_start=$(cpu_ms "$engine")
echo "no channels: $(footprint)"
sleep "$idle_seconds"
idle_cpu=$(($(cpu_ms "$engine") - idle_cpu_start))
stop_engine
run_until empty ready
sleep 1
echo "64 channels without a file: $(footprint)"
stop_engine

# loaded: 64 channels holding the file, idling.
package loaded "event.load()
  &n=0
  for(&i,0,64)
    sound.channel.create(\"$work/ten.wav\")
  for.next()
event.end()
event.sound:channel:loaded()
  var.inc(n)
  if(&n=64)
    system.message(\"ready\")
    doevent.wait()
  if.end()
event.end()
$wait_source"
run_until loaded ready
sleep 1
loaded_cpu_start=$(cpu_ms "$engine")
echo "64 loaded channels: $(footprint)"
sleep "$idle_seconds"
loaded_cpu=$(($(cpu_ms "$engine") - loaded_cpu_start))
stop_engine
echo "idle CPU over ${idle_seconds} s: ${idle_cpu} ms without channels, ${loaded_cpu} ms with 64 loaded channels"
