#!/usr/bin/env bash
# Three engines at once, headless: one receives a text of 64,999 characters and answers it, another
# ends it with an end-task. Texts arrive whole, the answer reaches its sender's handle, and the
# receiver runs its normal shutdown.
source "$(dirname "$0")/support.bash"
cat >"$SCRATCH/receiver.z" <<'Z'
event.load()
  reg.save.shared("msg","receiver",window.main.handle())
  system.message("receiver "window.main.handle())
event.end()
event.extern:received()
  &text=extern.received()
  system.message("got "str.len(&text)" ending "str.right(&text,3)" from "extern.remotehandle())
  extern.sendstart(extern.remotehandle())
  extern.send(extern.remotehandle(),111)
  extern.send(extern.remotehandle(),107)
  extern.sendfinish(extern.remotehandle())
  reg.save.shared("msg","answered","1")
event.end()
event.terminate()
  system.message("receiver ends")
event.end()
Z
cat >"$SCRATCH/sender.z" <<'Z'
event.load()
  system.message("sender "window.main.handle())
  doevent.look(20)
event.end()
event.look()
  &h=reg.load.shared("msg","receiver","0")
  if(&h=0)
    doevent.look(20)
  if.else()
    extern.sendstart(&h)
    &i=0
    while(&i<64996)
      extern.send(&h,65)
      var.inc(i)
    while.end()
    extern.send(&h,88)
    extern.send(&h,89)
    extern.send(&h,90)
    extern.sendfinish(&h)
  if.end()
event.end()
event.extern:received()
  system.message("answer "extern.received()" from "extern.remotehandle())
  app.close()
event.end()
Z
cat >"$SCRATCH/ender.z" <<'Z'
event.load()
  doevent.look(20)
event.end()
event.look()
  if(reg.load.shared("msg","answered","0")=0)
    doevent.look(20)
  if.else()
    extern.endtask(reg.load.shared("msg","receiver","0"))
    app.close()
  if.end()
event.end()
Z
for name in receiver sender ender; do
  mkdir -p "$SCRATCH/$name"
  "$VOP" compile "$SCRATCH/$name.z" -o "$SCRATCH/$name/identity.zexe" || fail "$name does not compile"
  "$VOP" pack "$SCRATCH/$name" -o "$SCRATCH/$name.vop" >/dev/null || fail "$name does not pack"
done
"$ENGINE" --headless --timeout 60 "$SCRATCH/receiver.vop" >"$SCRATCH/receiver.out" 2>"$SCRATCH/receiver.err" &
receiver=$!
"$ENGINE" --headless --timeout 60 "$SCRATCH/sender.vop" >"$SCRATCH/sender.out" 2>"$SCRATCH/sender.err" &
sender=$!
"$ENGINE" --headless --timeout 60 "$SCRATCH/ender.vop" >"$SCRATCH/ender.out" 2>"$SCRATCH/ender.err" &
ender=$!
wait "$receiver" || fail "the receiver exited with $?"
wait "$sender" || fail "the sender exited with $?"
wait "$ender" || fail "the ender exited with $?"
RECEIVED="$(cat "$SCRATCH/receiver.out")"
SENT="$(cat "$SCRATCH/sender.out")"
receiver_handle=$(sed -n 's/^receiver \([0-9]*\)$/\1/p' "$SCRATCH/receiver.out")
sender_handle=$(sed -n 's/^sender \([0-9]*\)$/\1/p' "$SCRATCH/sender.out")
[ -n "$receiver_handle" ] && [ "$receiver_handle" != "$sender_handle" ] ||
  fail "two engines need two handles: '$receiver_handle' and '$sender_handle'"
expect_in "$RECEIVED" "got 64999 ending " "the long text's length"
expect_in "$RECEIVED" "XYZ from $sender_handle" "the long text's end and its sender"
expect_in "$RECEIVED" "receiver ends" "the end-task's shutdown"
expect_in "$SENT" "answer ok from $receiver_handle" "the answer"
[ -z "$(ls "$XDG_RUNTIME_DIR"/vezezizid/msg-* 2>/dev/null)" ] || fail "sockets left behind: $(ls "$XDG_RUNTIME_DIR"/vezezizid)"
grep -q dropped "$SCRATCH"/*.err && fail "a message was dropped: $(cat "$SCRATCH"/*.err)"
finish
