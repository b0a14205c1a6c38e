#!/usr/bin/env bash
# Start-up and idle figures of the engine against a bare Qt program with one 200x200 frameless window,
# measured in the same run under one Xvfb display.
#   start-up: process start until the main window is shown and the program has ended again (the object
#             closes itself with the first queued event after `load`, once its window is shown; the bare
#             program quits right after showing), median of RUNS runs, the two programs taking turns, for
#             a package of about 1 MB with 50 members, half of them compressed;
#   idle:     CPU time (user + system) and peak resident memory over IDLE_SECONDS of idling, median of
#             IDLE_RUNS runs: the main window alone, and the main window with 10 more windows.
# usage: bench/startup_idle.sh [BUILD_DIR] (default: build); RUNS and IDLE_SECONDS may be set.
set -euo pipefail
source "$(dirname "$0")/bench_setup.bash"
# The whole measurement runs inside one Xvfb display.
in_xvfb "$@"

build=${1:-build}
runs=${RUNS:-15}
idle_runs=${IDLE_RUNS:-3}
idle_seconds=${IDLE_SECONDS:-30}
bench_setup "$build" vop rovavudar bare_qt_window

# A package of about 1 MB: 25 text members (compressed) and 25 picture members (stored as they are).
make_large_package() { # NAME SOURCE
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
startup_package=$(make_large_package startup "event.load()
  doevent.bye()
event.end()
event.bye()
  app.close()
event.end()")
idle_package=$(make_large_package idle "event.load()
  doevent.bye($((idle_seconds * 1000)))
event.end()
event.bye()
  app.close()
event.end()")
windows_package=$(make_large_package windows "event.load()
  &i=0
  while(&i<10)
    window.create(1)
    &i=&i+1
  while.end()
  doevent.bye($((idle_seconds * 1000)))
event.end()
event.bye()
  app.close()
event.end()")

# Wall times of one run of each program in turn, in microseconds, appended to the two arrays.
bare_times=()
engine_times=()
time_us() { # COMMAND...
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# CPU seconds (user + system) and peak resident KB of one run, as "CPU KB".
idle_run() { # COMMAND...
  /usr/bin/time -f '%U %S %M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.2f %d\n", $1 + $2, $3}'
}
idle_median() { # COMMAND...: medians of IDLE_RUNS runs, as "CPU KB"
  local results=()
  for _ in $(seq "$idle_runs"); do results+=("$(idle_run "$@")"); done
  printf '%s\n' "${results[@]}" | awk '{print $1}' | median | tr '\n' ' '
  printf '%s\n' "${results[@]}" | awk '{print $2}' | median
}
report_idle() { # LABEL BARE ENGINE
  read -r bc bm <<<"$2"
  read -r ec em <<<"$3"
  awk -v l="$1" -v bc="$bc" -v bm="$bm" -v ec="$ec" -v em="$em" -v s="$idle_seconds" 'BEGIN {
    printf "idle %d s, %s: CPU bare %.2f s, engine %.2f s (target <= 3x bare: %s)\n", s, l, bc, ec, (ec <= 3 * bc || ec < 0.05) ? "met" : "missed"
    printf "idle %d s, %s: peak resident bare %d KB, engine %d KB, ratio %.2f (target <= 1.5)\n", s, l, bm, em, em / bm
  }'
}

measure() {
  echo "package: $(stat -c %s "$startup_package") bytes, 50 members and identity.zexe"
  "$bin/bare_qt_window" --quit-when-shown >/dev/null 2>&1 # warm the caches once for both
  "$bin/rovavudar" "$startup_package" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    bare_times+=("$(time_us "$bin/bare_qt_window" --quit-when-shown)")
    engine_times+=("$(time_us "$bin/rovavudar" "$startup_package")")
  done
  bare=$(printf '%s\n' "${bare_times[@]}" | median | awk '{printf "%.1f", $1 / 1000}')
  engine=$(printf '%s\n' "${engine_times[@]}" | median | awk '{printf "%.1f", $1 / 1000}')
  echo "start-up median of $runs: bare $bare ms, engine $engine ms, ratio $(awk -v a="$engine" -v b="$bare" 'BEGIN {printf "%.2f", a/b}') (target <= 1.5)"

  bare_idle=$(idle_median "$bin/bare_qt_window" --idle "$idle_seconds")
  report_idle "main window" "$bare_idle" "$(idle_median "$bin/rovavudar" "$idle_package")"
  report_idle "11 windows" "$bare_idle" "$(idle_median "$bin/rovavudar" "$windows_package")"
}

measure
