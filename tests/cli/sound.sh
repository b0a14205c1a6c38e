#!/usr/bin/env bash
# Sound channels against a private PulseAudio server whose sink writes into a pipe in real time, and
# once with no sound server at all: events in order, positions, lengths, states and error reports; the
# media module is mapped only once a channel gets a file.
source "$(dirname "$0")/support.bash"
for tool in pulseaudio pactl python3; do
  command -v "$tool" >/dev/null || { echo "$tool missing: scripts/setup.sh installs it" >&2; exit 1; }
done
python3 "$(dirname "$0")/sound/make_waves.py" "$SCRATCH"

PULSE="$SCRATCH/pulse"
mkdir -p "$PULSE"
mkfifo "$PULSE/sink"
cat "$PULSE/sink" >/dev/null &
READER=$!
HOME="$PULSE" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-pipe-sink file=$PULSE/sink use_system_clock_for_timing=yes" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$PULSE/socket" >"$PULSE/log" 2>&1 &
SERVER=$!
trap 'kill $SERVER $READER 2>/dev/null; wait $SERVER $READER 2>/dev/null; rm -rf "$SCRATCH"' EXIT
for _ in $(seq 100); do [ -S "$PULSE/socket" ] && break; sleep 0.1; done
[ -S "$PULSE/socket" ] || { cat "$PULSE/log" >&2; echo "the sound server did not start" >&2; exit 1; }
export PULSE_SERVER="unix:$PULSE/socket"

# run_object NAME: runs the object folder $SCRATCH/NAME under vop run; output in $OUT and $ERR.
run_object() {
  expect_status 0 timeout 60 "$VOP" run "$SCRATCH/$1" --headless --timeout 40
}

# The channel table, its two error messages (a failing statement without an error handler goes on), the scales read back, and the wave-out level.
object table <<'Z'
event.load()
  for(&i,0,64)
    &c=sound.channel.create()
  for.next()
  system.message("last "&c)
  doevent.close3()
  &x=sound.channel.create()
  system.message("a 65th channel")
event.end()
event.close3()
  sound.3.close()
  doevent.again()
  sound.3.play()
event.end()
event.again()
  system.message("again "sound.channel.create())
  doevent.scales()
  sound.70.play()
event.end()
event.scales()
  sound.0.volume(500)
  &a=sound.0.volume()
  sound.0.volume(0)
  &b=sound.0.volume()
  sound.0.volume(2000)
  system.message("volume "&a" "&b" "sound.0.volume())
  sound.0.balance(-2000)
  &a=sound.0.balance()
  sound.0.balance(333)
  system.message("balance "&a" "sound.0.balance())
  sound.0.rate(0)
  &a=sound.0.rate()
  sound.0.rate(-5)
  &b=sound.0.rate()
  sound.0.rate(500)
  system.message("rate "&a" "&b" "sound.0.rate())
  system.message("empty "sound.0.status()" "sound.0.length()" "sound.0.position())
  system.message("wave "sound.volume())
  sound.volume(50)
  sound.volume.middle(30)
  system.message("wave "sound.volume()" "sound.volume.left()" "sound.volume.right())
  sound.volume.left(20)
  system.message("wave "sound.volume()" "sound.volume.left()" "sound.volume.right())
  sound.volume.right(101)
  system.message("wave "sound.volume()" "sound.volume.left()" "sound.volume.right())
  sound.volume(-1)
  system.message("wave "sound.volume()" "sound.volume.left()" "sound.volume.right())
  system.message("available "sound.channel.isavailable())
  doevent.unknown()
  sound.0.loudness(3)
event.end()
event.unknown()
  doevent.finish()
  sound.0.error.reason()
event.end()
event.finish()
  app.close()
event.end()
Z
run_object table
[ "$OUT" = "last 63
a 65th channel
again 3
volume 500 0 1000
balance -1000 333
rate 1 1 500
empty Ready 0 0
wave 100
wave 50 50 50
wave 50 20 50
wave 100 20 100
wave 0 0 0
available 1" ] || fail "channel table and scales: $OUT"
expected_errors="identity.z:7: Invalid Channel ID or unknown keyword.: &x=sound.channel.create()
identity.z:13: Invalid channel ID. Channel not created or has been closed.: sound.3.play()
identity.z:18: Invalid Channel ID or unknown keyword.: sound.70.play()
identity.z:50: Invalid Channel ID or unknown keyword.: sound.0.loudness(3)
identity.z:54: Invalid Channel ID or unknown keyword.: sound.0.error.reason()"
got_errors=$(printf '%s\n' "$ERR" | grep -ao 'identity.z:[0-9]*: Invalid.*')
[ "$got_errors" = "$expected_errors" ] || fail "channel errors: $got_errors"

# A file named relative to the object's folder, played three times: two rounds end with endloop, the
# last with finished, and the position then stands at the end.
PLAYS='event.sound:channel:loaded()
  system.message("loaded "window.eventauthor()" "sound.&c.length()" "sound.&c.status()" "sound.&c.position())
  sound.&c.play()
  system.message("play "sound.&c.status())
event.end()
event.sound:channel:endloop()
  system.message("endloop "window.eventauthor()" "sound.&c.status())
event.end()
event.sound:channel:finished()
  &p=sound.&c.position()
  &l=sound.&c.length()
  &where="at "&p" of "&l
  if(&p=&l)
    &where="at the end"
  if.end()
  system.message("finished "window.eventauthor()" "sound.&c.status()" "&where)
  app.close()
event.end()
event.sound:channel:error()
  system.message("error "sound.&c.error.code()" "sound.&c.error.description())
  app.close()
event.end()'
object repeat <<Z
event.load()
  &e=sound.channel.create()
  &c=sound.channel.create("short.wav")
  sound.&c.repeat(3)
event.end()
$PLAYS
Z
cp "$SCRATCH/short.wav" "$SCRATCH/repeat/"
repeat_expected="loaded 1 300 Ready 0
play Playing
endloop 1 Playing
endloop 1 Playing
finished 1 Ready at the end"
run_object repeat
[ "$OUT" = "$repeat_expected" ] || fail "three plays: $OUT"

# With no sound server the channel plays all the same, silently.
PULSE_SERVER="unix:$SCRATCH/no-server" run_object repeat
[ "$OUT" = "$repeat_expected" ] || fail "three plays without a sound server: $OUT"

# Endless repeat until stop, which ends the run once; pause keeps the position; a seek before the
# start goes to the start; the whole of a path longer than 300 characters is used.
LONG="$SCRATCH/$(printf 'a%.0s' $(seq 120))/$(printf 'b%.0s' $(seq 120))/$(printf 'c%.0s' $(seq 80))"
mkdir -p "$LONG"
cp "$SCRATCH/ten-seconds.wav" "$LONG/"
object endless <<Z
event.load()
  &c=sound.channel.create()
  sound.&c.repeat(0)
  sound.&c.play("$SCRATCH/short.wav")
  &rounds=0
event.end()
event.sound:channel:endloop()
  var.inc(rounds)
  if(&rounds=3)
    sound.&c.stop()
    system.message("stopped "sound.&c.status()" "sound.&c.position())
  if.end()
event.end()
event.sound:channel:finished()
  system.message("finished after "&rounds" rounds")
  sound.&c.load("$LONG/ten-seconds.wav")
event.end()
event.sound:channel:loaded()
  system.message("loaded "sound.&c.length())
  if(&rounds=3)
    sound.&c.position(-100)
    system.message("seek "sound.&c.position())
    sound.&c.play()
    sound.&c.pause()
    &p=sound.&c.position()
    system.message("paused "sound.&c.status())
    doevent.resume(50)
  if.end()
event.end()
event.resume()
  &where="moved"
  if(sound.&c.position()=&p)
    &where="there"
  if.end()
  system.message("still "&where)
  sound.&c.play()
  system.message("resumed "sound.&c.status())
  app.close()
event.end()
event.sound:channel:error()
  system.message("error "sound.&c.error.code()" "sound.&c.error.description())
event.end()
Z
run_object endless
[ "$OUT" = "loaded 300
stopped Ready 0
finished after 3 rounds
loaded 10000
seek 0
paused Paused
still there
resumed Playing" ] || fail "endless repeat, stop, pause: $OUT"

# Many rounds of a short file against the sound server: each round comes to its end (a restart at the
# end of the stream once stalled now and then, and the repeat never ended).
object rounds <<Z
event.load()
  &c=sound.channel.create()
  sound.&c.repeat(12)
  sound.&c.play("$SCRATCH/short.wav")
  &rounds=0
event.end()
event.sound:channel:endloop()
  var.inc(rounds)
event.end()
event.sound:channel:finished()
  system.message("finished after "&rounds" endloops, "sound.&c.status())
  app.close()
event.end()
Z
run_object rounds
[ "$OUT" = "finished after 11 endloops, Ready" ] || fail "twelve rounds: $OUT"

# Each damaged or missing file fails once with an error event, and never loads.
object failures <<Z
event.load()
  &a=sound.channel.create("$SCRATCH/missing.wav")
  &b=sound.channel.create("$SCRATCH/not-sound.wav")
  &c=sound.channel.create("$SCRATCH/broken-header.wav")
  &d=sound.channel.create("$SCRATCH/truncated.wav")
  &seen=0
event.end()
event.sound:channel:loaded()
  system.message("loaded "window.eventauthor())
event.end()
event.sound:channel:error()
  &n=window.eventauthor()
  system.message("error "&n" "sound.&n.status()" "sound.&n.error.description())
  var.inc(seen)
  if(&seen=4)
    doevent.done(200)
  if.end()
event.end()
event.done()
  app.close()
event.end()
Z
run_object failures
sorted=$(printf '%s\n' "$OUT" | sort)
lines=$(printf '%s\n' "$OUT" | grep -c .)
[ "$lines" -eq 4 ] || fail "four failures, each once: $OUT"
expect_in "$sorted" "error 0 Ready The file does not exist: $SCRATCH/missing.wav" "a missing file"
expect_in "$sorted" "error 1 Ready " "a file that is no sound"
expect_in "$sorted" "error 2 Ready The wave file's header is damaged" "a broken header"
expect_in "$sorted" "error 3 Ready The wave file is shorter than its header says" "a truncated file"

# Closing the engine while sound plays ends the run at once.
object closing <<Z
event.load()
  &c=sound.channel.create("$SCRATCH/ten-seconds.wav")
  sound.play("$SCRATCH/ten-seconds.wav", 1)
event.end()
event.sound:channel:loaded()
  sound.&c.play()
  system.message("closing while "sound.&c.status())
  app.close()
event.end()
Z
run_object closing
[ "$OUT" = "closing while Playing" ] || fail "closing while playing: $OUT"

# The media module is mapped only once a channel gets a file; 64 empty channels, the simple player
# with a missing file and the output level add no thread. Each
# object tells when it is ready and then waits to be stopped.
threads() { ls "/proc/$ENGINE_PID/task" | wc -l; }
packed_object idle <<Z
event.load()
  system.message("ready")
  doevent.wait()
event.end()
$WAIT_FOR_STOP
Z
packed_object empty <<Z
event.load()
  sound.play("$SCRATCH/missing.wav")
  sound.stop()
  sound.volume(30)
  for(&i,0,64)
    &c=sound.channel.create()
  for.next()
  system.message("ready "&c)
  doevent.wait()
event.end()
$WAIT_FOR_STOP
Z
packed_object loaded <<Z
event.load()
  sound.channel.create("$SCRATCH/short.wav")
  sound.play("$SCRATCH/ten-seconds.wav", 1)
event.end()
event.sound:channel:loaded()
  system.message("loaded")
  doevent.wait()
event.end()
$WAIT_FOR_STOP
Z
if start_engine idle ready; then
  idle_threads=$(threads)
  stop_engine
fi
if start_engine empty "ready 63"; then
  [ "$(threads)" -eq "${idle_threads:-0}" ] || fail "64 empty channels: $(threads) threads, ${idle_threads:-?} without"
  grep -q libQt6Multimedia "/proc/$ENGINE_PID/maps" && fail "64 empty channels map Qt Multimedia"
  stop_engine
fi
if start_engine loaded loaded; then
  grep -q libQt6Multimedia "/proc/$ENGINE_PID/maps" || fail "a channel with a file does not map Qt Multimedia"
  # The simple player's sound reaches the server.
  for _ in $(seq 100); do [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break; sleep 0.1; done
  [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] || fail "the simple player plays nothing on the server"
  stop_engine
fi

# A channel that rests (loaded, or paused for a while) gives its stream on the server back and keeps its
# place: a seek while it rests, a pause that rests, a resume from there, a stop while it rests.
packed_object resting <<Z
event.load()
  &c=sound.channel.create("$SCRATCH/ten-seconds.wav")
  &b=sound.channel.create("$SCRATCH/ten-seconds.wav")
  &loads=0
event.end()
event.sound:channel:loaded()
  var.inc(loads)
  if(&loads=2)
    sound.&c.position(8000)
    system.message("seek "sound.&c.status()" "sound.&c.position())
    sound.&c.play()
    sound.&c.pause()
    &p=sound.&c.position()
    sound.&b.play()
    sound.&b.pause()
    system.message("paused "sound.&c.status()" "sound.&b.status())
    doevent.look(100)
  if.end()
event.end()
event.look()
  if(disk.file.exists("$SCRATCH/rested")=1)
    &where="moved"
    if(sound.&c.position()=&p)
      &where="there"
    if.end()
    system.message("rested "sound.&c.status()" "&where" "sound.&c.length())
    sound.&b.stop()
    sound.&c.play()
    system.message("resumed "sound.&c.status())
    doevent.onward(300)
  if.else()
    doevent.look(100)
  if.end()
event.end()
event.onward()
  &where="from the start"
  if(sound.&c.position()>=&p)
    &where="onward"
  if.end()
  system.message("playing "&where)
  app.close()
event.end()
event.sound:channel:finished()
  system.message("finished "window.eventauthor()" "sound.&b.status()" "sound.&b.position())
event.end()
event.sound:channel:error()
  system.message("error "sound.&c.error.description())
  app.close()
event.end()
Z
sink_inputs() { pactl list short sink-inputs 2>/dev/null | grep -c .; }
if start_engine resting "paused Paused Paused"; then
  for _ in $(seq 200); do [ "$(sink_inputs)" -eq 0 ] && break; sleep 0.1; done
  [ "$(sink_inputs)" -eq 0 ] || fail "paused channels still hold $(sink_inputs) streams on the server"
  touch "$SCRATCH/rested"
  for _ in $(seq 300); do kill -0 "$ENGINE_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$ENGINE_PID" 2>/dev/null && kill -TERM "$ENGINE_PID"
  wait "$ENGINE_PID"
  resting_out=$(cat "$SCRATCH/resting.out")
  [ "$resting_out" = "seek Ready 8000
paused Paused Paused
rested Paused there 10000
resumed Playing
finished 1 Ready 0
playing onward" ] || fail "a channel at rest: $resting_out $(cat "$SCRATCH/resting.err")"
fi
finish
