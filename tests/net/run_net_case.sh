#!/usr/bin/env bash
# Runs one network script case in a network namespace of its own, with only the loopback, against the
# peers of peers.py, and compares its standard output with CASE.out.
# usage: run_net_case.sh VOP MODE CASE_DIR CASE SCRATCH
# Needs root (unshare -n -m), as CI has. Run inside the namespaces, everything ends with the case.
set -euo pipefail
vop=$(realpath "$1") mode=$2 case_dir=$3 case=$4 scratch=$5

if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
  echo "skipped: the network tests need root for their own network namespace"
  exit 77
fi
if [ "${ROVA_NET_INSIDE:-}" != 1 ]; then
  rm -rf "$scratch"
  mkdir -p "$scratch/config"
  exec env ROVA_NET_INSIDE=1 unshare -n -m bash "$0" "$@"
fi

ip link set lo up
# A case may shape the namespace first (links, addresses, routes): CASE.setup runs as root in here.
if [ -e "$case_dir/$case.setup" ]; then
  bash -e "$case_dir/$case.setup"
fi
# A throw-away certificate authority of one: the peer's own certificate, the only one trusted in here.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$scratch/key.pem" -out "$scratch/cert.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$scratch/other-key.pem" -out "$scratch/other-cert.pem" 2>/dev/null
mount --bind "$scratch/cert.pem" /etc/ssl/certs/ca-certificates.crt

/usr/bin/python3 "$(dirname "$0")/peers.py" "$mode" "$scratch" &
peers=$!
trap 'kill $peers 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -e "$scratch/ready" ] && break
  sleep 0.1
done
[ -e "$scratch/ready" ] || { echo "the peers did not start"; exit 1; }

cd "$case_dir"
status=0
actual=$(env XDG_CONFIG_HOME="$scratch/config" NET_SCRATCH="$scratch" ROVAVUDAR_NET_STALL_MS=1500 \
  "$vop" run "$case.z" --headless --timeout 60 -- "$scratch") || status=$?
# A case may look at what it left behind (saved files, uploads): CASE.check prints what it finds.
if [ -e "$case.check" ]; then
  actual+=$'\n'$(bash "$case.check" "$scratch" 2>&1)
fi
if [ "$status" != 0 ]; then
  printf 'vop run %s exited with %s; output:\n%s\n' "$case.z" "$status" "$actual"
  exit 1
fi
expected=$(cat "$case.out")
if [ "$actual" != "$expected" ]; then
  printf -- '--- expected\n%s\n--- actual\n%s\n' "$expected" "$actual"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
