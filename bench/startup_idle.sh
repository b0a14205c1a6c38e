#!/usr/bin/env bash
# Start-up and idle figures of the engine against a bare Qt program with one 200x200 frameless window,
# measured in the same run under one Xvfb display.
#   start-up: process start until the main window is shown and the program has ended again (the object
#             closes itself in `load`; the bare program quits right after showing), median of RUNS runs,
#             for a package of about 1 MB with 50 members, half of them compressed;
#   idle:     CPU time (user + system) and peak resident memory over IDLE_SECONDS of idling.
# usage: bench/startup_idle.sh [BUILD_DIR] (default: build); RUNS and IDLE_SECONDS may be set.
set -euo pipefail

# The whole measurement runs inside one Xvfb display.
if [[ "${ROVA_BENCH_IN_XVFB:-}" != 1 ]]; then
  ROVA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

build=${1:-build}
runs=${RUNS:-15}
idle_seconds=${IDLE_SECONDS:-30}
bin=$(cd "$build/bin" && pwd)
for program in vop rovavudar bare_qt_window; do
  [[ -x "$bin/$program" ]] || { echo "missing $bin/$program (build it first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A package of about 1 MB: 25 text members (compressed) and 25 picture members (stored as they are).
make_package() { # NAME SOURCE
  local folder="$work/$1"
  mkdir -p "$folder"
  printf '%s\n' "$2" > "$folder/identity.z"
  "$bin/vop" compile "$folder/identity.z" -o "$folder/identity.zexe" >/dev/null
  rm "$folder/identity.z"
  for i in $(seq -w 1 25); do
    head -c 15000 /dev/urandom | base64 > "$folder/notes$i.txt"
    head -c 20000 /dev/urandom > "$folder/picture$i.png"
  done
  "$bin/vop" pack "$folder" -o "$work/$1.vop" >/dev/null
  echo "$work/$1.vop"
}
startup_package=$(make_package startup $'event.load()\n  app.close()\nevent.end()')
idle_package=$(make_package idle "event.load()
  doevent.bye($((idle_seconds * 1000)))
event.end()
event.bye()
  app.close()
event.end()")

median_ms() { # COMMAND...: median wall time of RUNS runs, in milliseconds
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

measure() {
  echo "package: $(stat -c %s "$startup_package") bytes, 50 members and identity.zexe"
  "$bin/bare_qt_window" --quit-when-shown >/dev/null 2>&1 # warm the caches once for both
  "$bin/rovavudar" "$startup_package" >/dev/null 2>&1
  bare=$(median_ms "$bin/bare_qt_window" --quit-when-shown)
  engine=$(median_ms "$bin/rovavudar" "$startup_package")
  echo "start-up median of $runs: bare $bare ms, engine $engine ms, ratio $(awk -v a="$engine" -v b="$bare" 'BEGIN {printf "%.2f", a/b}') (target <= 1.5)"

  bare_idle=$(/usr/bin/time -f '%U %S %M' "$bin/bare_qt_window" --idle "$idle_seconds" 2>&1 >/dev/null | tail -1)
  engine_idle=$(/usr/bin/time -f '%U %S %M' "$bin/rovavudar" "$idle_package" 2>&1 >/dev/null | tail -1)
  read -r bu bs bm <<<"$bare_idle"
  read -r eu es em <<<"$engine_idle"
  awk -v bu="$bu" -v bs="$bs" -v bm="$bm" -v eu="$eu" -v es="$es" -v em="$em" -v s="$idle_seconds" 'BEGIN {
    bc = bu + bs; ec = eu + es
    printf "idle %d s: CPU bare %.2f s, engine %.2f s (target <= 3x bare: %s)\n", s, bc, ec, (ec <= 3 * bc || ec < 0.05) ? "met" : "missed"
    printf "peak resident: bare %d KB, engine %d KB, ratio %.2f (target <= 1.5)\n", bm, em, em / bm
  }'
}

measure
