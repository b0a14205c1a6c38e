#!/usr/bin/env bash
# The serial port against a plain python3 client, in one run, each through its own echo peer on a
# pseudo-terminal pair:
#   round trips: COUNT one-byte `rs232.send` + `rs232.get` from a script loop, timed by the engine's own
#                chronometer (start-up excluded), against the same loop in python3;
#   waiting:     the CPU time of an engine whose script waits WAITS x 1 s in `rs232.get` on a silent
#                line, less that of the same engine not waiting, per second waited.
# usage: bench/serial_roundtrip.sh [BUILD_DIR] (default: build); COUNT and WAITS may be set.
set -euo pipefail

build=${1:-build}
count=${COUNT:-20000}
waits=${WAITS:-10}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
peers=()
trap 'kill "${peers[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_peer() { # MODE PATH: returns once the line exists
  python3 "$here/serial_peer.py" "$1" "$2" > "$2.ready" 2>/dev/null &
  peers+=("$!")
  until grep -q ready "$2.ready" 2>/dev/null; do sleep 0.05; done
}

start_peer echo "$work/engine-line"
start_peer echo "$work/python-line"
start_peer silent "$work/silent-line"

cat > "$work/trips.z" <<SCRIPT
event.initialize()
  &open = rs232.open("$work/engine-line", 115200, 8, "", "", 1, 1, 1000)
  time.chrono.start()
  for(&i, 0, $count)
    rs232.send(65)
    &b = rs232.get()
  for.next()
  system.message(time.chrono.stop())
  app.close()
event.end()
SCRIPT
engine_ms=$("$bin/vop" run "$work/trips.z" --headless | tail -1)
python_ms=$(python3 "$here/serial_client.py" "$work/python-line" "$count")

wait_script() { # N
  cat <<SCRIPT
event.initialize()
  &open = rs232.open("$work/silent-line", 9600, 8, "", "", 1, 1, 500)
  for(&i, 0, $1)
    &b = rs232.get()
  for.next()
  app.close()
event.end()
SCRIPT
}
cpu_ms() { # SCRIPT: user + system CPU of the run (vop run and the engine it waits for), in ms
  /usr/bin/time -f '%U %S' -o "$work/cpu" "$bin/vop" run "$1" --headless >/dev/null 2>&1 || true
  awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu"
}
wait_script "$waits" > "$work/waiting.z"
wait_script 0 > "$work/still.z"
waiting=$(cpu_ms "$work/waiting.z")
still=$(cpu_ms "$work/still.z")

echo "round trips ($count): engine ${engine_ms} ms, python3 ${python_ms} ms; speed ratio engine/python3 =" \
  "$(awk -v e="$engine_ms" -v p="$python_ms" 'BEGIN { printf "%.2f", (e > 0 ? p / e : 0) }')x (target >= 0.5x)"
echo "waiting: ${waits} s in rs232.get used $((waiting - still)) ms of CPU beyond start-up, about" \
  "$(awk -v w="$waiting" -v s="$still" -v n="$waits" 'BEGIN { printf "%.1f", (w - s) / n }') ms per second (target <= 10 ms)"
