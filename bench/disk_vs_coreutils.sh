#!/usr/bin/env bash
# The disk commands against coreutils, one run each, in the same run: the engine times its own work
# with its chronometer (start-up excluded), the peers are timed by the shell around one command.
#   tree copy:  a tree of 5,000 files (1 KiB each) in 20 folders copied by script, against `cp -r`;
#   moves:      every file of a tree moved one by one by script, against `mv -t` once per folder;
#   listing:    every name of the tree listed into arrays, against `find`;
#   arrays:     a 40 MiB text loaded into an array of lines and saved again, against `cat` to a file.
# usage: bench/disk_vs_coreutils.sh [BUILD_DIR] (default: build)
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"

make_tree() { # FOLDER
  local i j
  for i in $(seq -w 1 20); do
    mkdir -p "$1/d$i"
    head -c $((250 * 1024)) /dev/urandom | split -b 1024 -a 3 -d - "$1/d$i/f"
  done
}
make_tree "$work/tree"
cp -r "$work/tree" "$work/moving"
cp -r "$work/tree" "$work/moving-peer"
# 40 MiB of text lines of 60 to 100 bytes.
head -c $((31 * 1024 * 1024)) /dev/urandom | base64 -w 76 | head -c $((40 * 1024 * 1024)) >"$work/big.txt" || true
sync

ms_of() { # COMMAND...: milliseconds the command took
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

cat >"$work/bench.z" <<'SCRIPT'
event.initialize()
  &w=app.getparam(1)
  time.chrono.start()
  disk.folder.list(&w"/tree/*.*",dirs)
  for(&i,0,var.array.count(dirs))
    &dir=s(&dirs[&i])
    disk.folder.create(&w"/copy/"&dir)
    disk.file.list(&w"/tree/"&dir"/*.*",files)
    for(&j,0,var.array.count(files))
      disk.file.copy(&w"/tree/"&dir"/"&files[&j],&w"/copy/"&dir"/"&files[&j])
    for.next()
  for.next()
  system.message("copy "time.chrono.stop())
  time.chrono.start()
  disk.folder.create(&w"/moved")
  disk.folder.list(&w"/moving/*.*",dirs)
  for(&i,0,var.array.count(dirs))
    &dir=s(&dirs[&i])
    disk.file.list(&w"/moving/"&dir"/*.*",files)
    for(&j,0,var.array.count(files))
      disk.file.move(&w"/moving/"&dir"/"&files[&j],&w"/moved/"&dir"-"&files[&j])
    for.next()
  for.next()
  system.message("move "time.chrono.stop())
  time.chrono.start()
  &count=s(0)
  disk.folder.list(&w"/tree/*.*",dirs)
  for(&i,0,var.array.count(dirs))
    disk.file.list(&w"/tree/"&dirs[&i]"/*.*",files)
    &count=s(&count+var.array.count(files))
  for.next()
  system.message("list "time.chrono.stop()" "&count)
  time.chrono.start()
  &nl=str.char(10)
  disk.file.load.array(&w"/big.txt",lines,&nl)
  disk.file.save.array(&w"/big.out",lines,&nl)
  system.message("arrays "time.chrono.stop()" "var.array.count(lines))
  app.close()
event.end()
SCRIPT
engine=$("$bin/vop" run "$work/bench.z" --headless --timeout 600 -- "$work" 2>"$work/engine.err") ||
  { echo "the engine failed:" >&2; cat "$work/engine.err" >&2; exit 1; }
cmp -s "$work/big.txt" "$work/big.out" || echo "warning: the array round trip changed the text" >&2
diff -r "$work/tree" "$work/copy" >/dev/null || echo "warning: the copied tree differs" >&2
[ "$(find "$work/moved" -type f | wc -l)" -eq 5000 ] || echo "warning: not every file was moved" >&2

peer_copy=$(ms_of cp -r "$work/tree" "$work/copy-peer")
mkdir "$work/moved-peer"
for d in "$work"/moving-peer/*; do mkdir "$work/moved-peer/$(basename "$d")"; done
move_all() { local d; for d in "$work"/moving-peer/*; do mv -t "$work/moved-peer/$(basename "$d")" "$d"/*; done; }
peer_move=$(ms_of move_all)
peer_list=$(ms_of sh -c "find '$work/tree' >/dev/null")
peer_cat=$(ms_of sh -c "cat '$work/big.txt' >'$work/big.cat'")

figure() { # NAME
  printf '%s\n' "$engine" | awk -v n="$1" '$1 == n { print $2 }'
}
printf '%-10s %10s %10s %8s\n' "work" "engine ms" "peer ms" "ratio"
row() { # NAME ENGINE PEER PEERNAME
  awk -v n="$1" -v e="$2" -v p="$3" -v q="$4" 'BEGIN { printf "%-10s %10d %10d %8.2f  (%s)\n", n, e, p, (p > 0 ? e / p : 0), q }'
}
row "tree copy" "$(figure copy)" "$peer_copy" "cp -r"
row "moves" "$(figure move)" "$peer_move" "mv -t per folder"
row "listing" "$(figure list)" "$peer_list" "find"
row "arrays" "$(figure arrays)" "$peer_cat" "cat"
