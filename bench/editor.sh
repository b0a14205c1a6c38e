#!/usr/bin/env bash
# The editor control against a bare Qt program with one QsciScintillaBase, in one Xvfb display, one run:
#   text:  10 MiB put into an editor in 2 MiB appends and read back in 2 MiB pieces (a statement holds
#          about 2.5 MB, so an object reads a large text through the target range): wall time and peak resident
#          memory of the whole run, and of the same run without the text (start, show, end), so the
#          text's own share shows as the difference;
#   idle:  CPU time (user + system) over IDLE_SECONDS of an object whose focused editor blinks its caret
#          and reports every paint to a `sci:notify` handler, beside the same object without an editor.
# usage: bench/editor.sh [BUILD_DIR] (default: build); IDLE_SECONDS may be set.
set -euo pipefail
source "$(dirname "$0")/bench_setup.bash"
in_xvfb "$@"

build=${1:-build}
idle_seconds=${IDLE_SECONDS:-20}
bench_setup "$build" vop rovavudar bare_qsci_text
mkdir -p "$XDG_CONFIG_HOME"

# 2 MiB of printable lines; five of them make 10 MiB.
chunk="$work/chunk.txt"
head -c 1600000 /dev/urandom | base64 -w 79 > "$work/lines.txt"
head -c 2097152 "$work/lines.txt" > "$chunk"

package() { # NAME CHUNKS
  mkdir -p "$work/$1"
  cat > "$work/$1/identity.z" <<Z
event.load()
  &made=sci.0.create(main, 0, 0, 300, 200)
  &chunk=disk.file.load("$chunk")
  for(&i,0,$2)
    sci.0.sendmessage.ns(2282, 2097152, &chunk)
  for.next()
  &read=0
  for(&i,0,$2)
    &from=s(&i*2097152)
    &to=s(&from+2097152)
    sci.0.sendmessage(2686, &from, &to)
    &back=sci.0.getstring(2687, 0, 2097152)
    &read=s(&read+str.len(&back))
  for.next()
  system.message(sci.0.sendmessage(2183)" "&read)
  app.close()
event.end()
Z
  "$bin/vop" pack "$work/$1" -o "$work/$1.vop" >/dev/null
}

measure() { # LABEL COMMAND...: prints wall seconds and peak resident KiB
  local label="$1"
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/out" 2>/dev/null
  read -r seconds kib < "$work/time"
  printf '%-32s %8s s %9s KiB   (printed %s)\n' "$label" "$seconds" "$kib" "$(tr -d '\n' < "$work/out")"
}

package text 5
package empty 0
echo "== 10 MiB into an editor and back (one run each)"
# Both on Qt's offscreen platform: the engine prints through its headless boxes.
measure "bare QsciScintillaBase, text" env QT_QPA_PLATFORM=offscreen "$bin/bare_qsci_text" "$chunk" 5
measure "bare QsciScintillaBase, no text" env QT_QPA_PLATFORM=offscreen "$bin/bare_qsci_text" "$chunk" 0
measure "engine, text" "$bin/rovavudar" --headless "$work/text.vop"
measure "engine, no text" "$bin/rovavudar" --headless "$work/empty.vop"

idle_object() { # NAME WITH_EDITOR
  mkdir -p "$work/$1"
  {
    echo 'event.load()'
    if [[ "$2" == 1 ]]; then
      echo '  sci.0.create(main, 0, 0, 300, 200)'
      echo '  sci.0.sendmessage.ns(2181, 0, "some text to show")'
      echo '  sci.0.setfocus()'
    fi
    echo '  doevent.wait(600000)'
    echo 'event.end()'
    echo 'event.sci:notify()'
    echo '  var.inc(reports)'
    echo 'event.end()'
  } > "$work/$1/identity.z"
  "$bin/vop" pack "$work/$1" -o "$work/$1.vop" >/dev/null
}
idle_cpu() { # NAME: CPU ticks over the idle time, after 2 s to settle
  "$bin/rovavudar" "$work/$1.vop" >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$idle_seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill -TERM "$pid"; wait "$pid" 2>/dev/null || true
  echo $((after - before))
}
idle_object with 1
idle_object without 0
hz=$(getconf CLK_TCK)
echo "== idle CPU over $idle_seconds s (clock ticks of 1/$hz s)"
echo "object with a focused editor:  $(idle_cpu with)"
echo "object without an editor:      $(idle_cpu without)"
