#!/usr/bin/env bash
# On a real X server (Xvfb), each object's windows carry its identifier as their class, the main
# window and one it creates alike, so the desktop tells objects apart.
source "$(dirname "$0")/support.bash"
if ! command -v xvfb-run >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "xvfb-run or xwininfo missing: scripts/setup.sh installs xvfb and x11-utils" >&2
  exit 1
fi
cat >"$SCRATCH/classy.z" <<'Z'
event.load()
  window.main.pos.now(10, 10, 120, 80)
  &second=window.create(1)
  window.&second.pos.now(200, 10, 120, 80)
  window.&second.visible(1)
event.end()
Z
cat >"$SCRATCH/inside.sh" <<INSIDE
unset QT_QPA_PLATFORM
"$VOP" run "$SCRATCH/classy.z" --object classy1 --timeout 20 >"$SCRATCH/run.out" 2>&1 &
# Until both windows exist (at most 20 s).
for _ in \$(seq 200); do
  xwininfo -root -tree >"$SCRATCH/tree.txt"
  [ "\$(grep -c '"classy1" "classy1"' "$SCRATCH/tree.txt")" -ge 2 ] && break
  sleep 0.1
done
kill %1
wait
INSIDE
timeout 100 xvfb-run -a bash "$SCRATCH/inside.sh"
windows=$(grep -c '("classy1" "classy1")' "$SCRATCH/tree.txt")
[ "$windows" -ge 2 ] || fail "$windows windows with the class classy1: $(grep -i classy "$SCRATCH/tree.txt")"
grep -q '("rovavudar" ' "$SCRATCH/tree.txt" && fail "a window still has the program's class"
finish
