#!/usr/bin/env bash
# The embedded browser against a bare QWebEngineView program, both on Qt's offscreen platform with
# software rendering, in the same run:
#   open:   an object that opens a browser, loads a local page and closes, against the bare program
#           loading the same page and quitting: wall time and peak resident memory, median of RUNS runs;
#   getter: one page getter (`browser.0.html.any.title()`), the mean of ROUNDS timed by the object itself,
#           against the mean of ROUNDS bare runJavaScript round trips (in the isolated world, as ours).
# usage: bench/browser.sh [BUILD_DIR] (default: build); RUNS and ROUNDS may be set.
set -euo pipefail
source "$(dirname "$0")/bench_setup.bash"
build=${1:-build}
runs=${RUNS:-5}
rounds=${ROUNDS:-300}
bench_setup "$build" vop rovavudar bare_qt_webview
export QT_QPA_PLATFORM=offscreen
# The bare program starts the web engine as the engine does: without its sandbox as root, drawing
# without a GPU.
if [[ $(id -u) == 0 ]]; then export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"; fi
export QT_QUICK_BACKEND=software

page='<html><head><title>bench</title></head><body><h1>A page</h1><p>Some text, a <a href="x.html">link</a>.</p></body></html>'
make_object() { # NAME GETTERS
  mkdir -p "$work/$1"
  printf '%s\n' "$page" > "$work/$1/page.html"
  cat > "$work/$1/identity.z" <<Z
event.load()
  browser.create(main)
  browser.0.pos(0,0,320,200)
  doevent.ask()
  browser.0.navigate("page.html")
event.end()
event.ask()
  time.chrono.start()
  for(&i,1,$2)
    &t=browser.0.html.any.title()
  for.next()
  system.message("asked "time.chrono.stop())
  app.close()
event.end()
Z
  "$bin/vop" pack "$work/$1" -o "$work/$1.vop" >/dev/null
}
make_object open 0
make_object ask "$rounds"
printf '%s\n' "$page" > "$work/page.html"

# wall milliseconds and peak kilobytes of one run
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$@" >"$work/said" 2>/dev/null
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(cat "$work/rss")"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: > "$work/engine" ; : > "$work/bare" ; : > "$work/asks"
for _ in $(seq "$runs"); do
  measure "$bin/rovavudar" --headless "$work/open.vop" >> "$work/engine"
  measure "$bin/bare_qt_webview" "$work/page.html" >> "$work/bare"
done
for _ in $(seq "$runs"); do
  "$bin/rovavudar" --headless "$work/ask.vop" 2>/dev/null | sed -n 's/^asked //p' >> "$work/asks"
done
engine_ms=$(cut -d' ' -f1 "$work/engine" | median); engine_kb=$(cut -d' ' -f2 "$work/engine" | median)
bare_ms=$(cut -d' ' -f1 "$work/bare" | median); bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
ask_ms=$(median < "$work/asks")
bare_trip_us=$("$bin/bare_qt_webview" "$work/page.html" --rounds "$rounds" 2>/dev/null | tail -n1)
getter_us=$(( ask_ms * 1000 / rounds ))
echo "open, load, close: engine ${engine_ms} ms ${engine_kb} KB, bare ${bare_ms} ms ${bare_kb} KB" \
  "(x$(awk "BEGIN {printf \"%.2f\", $engine_ms/$bare_ms}") time, x$(awk "BEGIN {printf \"%.2f\", $engine_kb/$bare_kb}") memory)"
echo "one page getter: engine ${getter_us} us, bare runJavaScript ${bare_trip_us} us" \
  "(x$(awk "BEGIN {printf \"%.2f\", $getter_us/$bare_trip_us}"))"
