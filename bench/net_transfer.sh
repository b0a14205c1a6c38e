#!/usr/bin/env bash
# The network against named peers, in one run, each against the same local server:
#   download:   SIZE_MB through a script loop of inet.read(65000) and one inet.data.save, timed by the
#               engine's own chronometer (start-up excluded), against `curl -o`; the engine's peak
#               memory beyond that of the same engine that downloads nothing. ROUNDS (default 5)
#               downloads of each, alternating, and the median of each side: single runs of either
#               swing several-fold on a shared machine (page faults of fresh memory and page cache);
#   round trips: COUNT UDP datagrams sent and their echoes received from a script (udp.send and
#               udp:datareceived), against the same loop in a python3 client.
# usage: bench/net_transfer.sh [BUILD_DIR] (default: build); SIZE_MB and COUNT may be set.
set -euo pipefail

build=${1:-build}
size_mb=${SIZE_MB:-100}
rounds=${ROUNDS:-5}
count=${COUNT:-5000}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
peers=()
trap 'kill "${peers[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"

head -c "$((size_mb * 1024 * 1024))" /dev/urandom > "$work/payload.bin"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
http_port=$(free_port)
(cd "$work" && exec python3 -m http.server "$http_port" --bind 127.0.0.1 >/dev/null 2>&1) &
peers+=("$!")
udp_port=$(free_port)
python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", int(sys.argv[1])))
while True:
    d, a = s.recvfrom(65536); s.sendto(d, a)' "$udp_port" &
peers+=("$!")
until curl -s -o /dev/null "http://127.0.0.1:$http_port/"; do sleep 0.1; done

cat > "$work/download.z" <<SCRIPT
event.initialize()
  &r = inet.open(bench)
  time.chrono.start()
  &r = inet.request.url("http://127.0.0.1:$http_port/payload.bin")
  &n = inet.read(65000)
  while(&n>0)
    &n = inet.read(65000)
  while.end()
  &saved = inet.data.save("$work/engine.bin")
  system.message(time.chrono.stop())
  app.close()
event.end()
SCRIPT
cat > "$work/idle.z" <<SCRIPT
event.initialize()
  &r = inet.open(bench)
  app.close()
event.end()
SCRIPT
peak_kb() { # SCRIPT: the largest resident size of the run (vop run and the engine it waits for)
  /usr/bin/time -f '%M' -o "$work/rss" "$bin/vop" run "$1" --headless > "$work/out" 2>/dev/null
  cat "$work/rss"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
engine_runs=() curl_runs=()
for ((round = 0; round < rounds; round++)); do
  rm -f "$work/engine.bin" "$work/curl.bin"
  round_peak=$(peak_kb "$work/download.z")
  [[ $round -eq 0 ]] && download_peak=$round_peak
  engine_runs+=("$(tail -1 "$work/out")")
  cmp -s "$work/payload.bin" "$work/engine.bin" || { echo "the saved download differs"; exit 1; }
  start=$(date +%s%N)
  curl -s -o "$work/curl.bin" "http://127.0.0.1:$http_port/payload.bin"
  curl_runs+=("$((($(date +%s%N) - start) / 1000000))")
done
idle_peak=$(peak_kb "$work/idle.z")
engine_ms=$(printf '%s\n' "${engine_runs[@]}" | median)
curl_ms=$(printf '%s\n' "${curl_runs[@]}" | median)

cat > "$work/trips.z" <<SCRIPT
event.initialize()
  udp.remotehost("127.0.0.1")
  udp.remoteport($udp_port)
  &i = 0
  time.chrono.start()
  udp.send("x")
event.end()
event.udp:datareceived()
  &d = udp.received()
  var.inc(i)
  if(&i<$count)
    udp.send("x")
  if.else()
    system.message(time.chrono.stop())
    app.close()
  if.end()
event.end()
SCRIPT
udp_engine_ms=$("$bin/vop" run "$work/trips.z" --headless | tail -1)
udp_python_ms=$(python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.connect(("127.0.0.1", int(sys.argv[1])))
n = int(sys.argv[2]); t = time.perf_counter()
for _ in range(n):
    s.send(b"x"); s.recv(65536)
print(int((time.perf_counter() - t) * 1000))' "$udp_port" "$count")

growth_mb=$(awk -v d="$download_peak" -v i="$idle_peak" 'BEGIN { printf "%.0f", (d - i) / 1024 }')
echo "download ${size_mb} MB, ${rounds} rounds: engine ${engine_runs[*]} ms, curl -o ${curl_runs[*]} ms"
echo "download medians: engine ${engine_ms} ms, curl -o ${curl_ms} ms; engine/curl =" \
  "$(awk -v e="$engine_ms" -v c="$curl_ms" 'BEGIN { printf "%.2f", (c > 0 ? e / c : 0) }')x (target <= 2x)"
echo "peak memory: ${download_peak} KB downloading, ${idle_peak} KB not; growth ${growth_mb} MB =" \
  "$(awk -v g="$growth_mb" -v s="$size_mb" 'BEGIN { printf "%.2f", g / s }')x the download (target <= 2.5x)"
echo "UDP round trips ($count): engine ${udp_engine_ms} ms, python3 ${udp_python_ms} ms; speed engine/python3 =" \
  "$(awk -v e="$udp_engine_ms" -v p="$udp_python_ms" 'BEGIN { printf "%.2f", (e > 0 ? p / e : 0) }')x (target >= 0.3x)"
