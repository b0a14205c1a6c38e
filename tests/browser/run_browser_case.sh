#!/usr/bin/env bash
# Runs one browser script case: the object folder CASE/ (identity.z and its local pages) headless
# against the page server on 127.0.0.1, and compares its standard output with CASE.out.
# usage: run_browser_case.sh VOP CASE_DIR CASE SCRATCH
set -euo pipefail
vop=$(realpath "$1") case_dir=$2 case=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch/config"
/usr/bin/python3 "$case_dir/page_server.py" "$scratch/port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -e "$scratch/port" ] && break
  sleep 0.1
done
[ -e "$scratch/port" ] || { echo "the page server did not start"; exit 1; }
port=$(cat "$scratch/port")
cp -r "$case_dir/$case" "$scratch/object"
status=0
actual=$(env XDG_CONFIG_HOME="$scratch/config" "$vop" run "$scratch/object" --headless --timeout 90 -- "$port") || status=$?
if [ "$status" != 0 ]; then
  printf 'vop run %s exited with %s; output:\n%s\n' "$case" "$status" "$actual"
  exit 1
fi
expected=$(cat "$case_dir/$case.out")
if [ "$actual" != "$expected" ]; then
  printf -- '--- expected\n%s\n--- actual\n%s\n' "$expected" "$actual"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
