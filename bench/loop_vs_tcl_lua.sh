#!/usr/bin/env bash
# The statement loop against Tcl procedures (which tclsh byte-compiles) and Lua, in the same run, net of
# start-up: each program runs with N iterations and with 0, ROUNDS times each (default 5, the three
# programs taking turns), and the median time with 0 is taken from the median with N. Single runs swing
# by tens of milliseconds on a shared machine.
#   counting: `&s=&s+1` inside `for`, 3,000,000 iterations;
#   string:   an array element written with "x"&i and read back, and a `?` choice of the next index,
#             1,000,000 iterations.
# With --callgrind the engine's instructions per iteration are counted too (valgrind, much slower).
# usage: [ROUNDS=5] bench/loop_vs_tcl_lua.sh [BUILD_DIR] [--callgrind]   (default: build)
set -euo pipefail
build=${1:-build}
callgrind=${2:-}
rounds=${ROUNDS:-5}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
counting_n=3000000
string_n=1000000

cat >"$work/counting.z" <<'SCRIPT'
event.initialize()
  &n=app.getparam(1)
  &s=s(0)
  for(&i,0,&n)
    &s=&s+1
  for.next()
  system.message(&s)
  app.close()
event.end()
SCRIPT
cat >"$work/string.z" <<'SCRIPT'
event.initialize()
  &n=app.getparam(1)
  &k=s(0)
  for(&i,0,&n)
    &a[&k]="x"&i
    &u=&a[&k]
    &k=?(&k<9,&k+1,0)
  for.next()
  system.message(&u)
  app.close()
event.end()
SCRIPT
cat >"$work/counting.tcl" <<'SCRIPT'
proc p {n} { set s 0; for {set i 0} {$i < $n} {incr i} { set s [expr {$s + 1}] }; return $s }
puts [p [lindex $argv 0]]
SCRIPT
cat >"$work/string.tcl" <<'SCRIPT'
proc p {n} {
  set k 0; set u {}
  for {set i 0} {$i < $n} {incr i} { set a($k) "x$i"; set u $a($k); set k [expr {$k < 9 ? $k + 1 : 0}] }
  return $u
}
puts [p [lindex $argv 0]]
SCRIPT
cat >"$work/counting.lua" <<'SCRIPT'
local function p(n) local s = 0; for i = 1, n do s = s + 1 end; return s end
print(p(tonumber(arg[1])))
SCRIPT
cat >"$work/string.lua" <<'SCRIPT'
local function p(n)
  local a, k, u = {}, 0, ""
  for i = 1, n do a[k] = "x" .. i; u = a[k]; if k < 9 then k = k + 1 else k = 0 end end
  return u
end
print(p(tonumber(arg[1])))
SCRIPT

ms_of() { # COMMAND...: milliseconds the command took (its output is dropped)
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { # NUMBERS...: the middle one (the upper middle of an even count)
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'
}
engine() { "$bin/vop" run "$work/$1.z" --headless --timeout 600 -- "$2"; }
tcl() { tclsh "$work/$1.tcl" "$2"; }
lua() { lua5.4 "$work/$1.lua" "$2"; }

printf '%-9s %10s %10s %10s %10s %10s\n' loop "engine ms" "tcl ms" "lua ms" "tcl/eng" "lua/eng"
for loop in counting string; do
  n=${loop}_n
  n=${!n}
  declare -A full=() empty=()
  for ((round = 0; round < rounds; round++)); do
    for program in engine tcl lua; do
      full[$program]+=" $(ms_of "$program" "$loop" "$n")"
      empty[$program]+=" $(ms_of "$program" "$loop" 0)"
    done
  done
  declare -A net=()
  for program in engine tcl lua; do
    # shellcheck disable=SC2086 # the lists are words
    f=$(median ${full[$program]})
    # shellcheck disable=SC2086
    z=$(median ${empty[$program]})
    net[$program]=$((f > z ? f - z : 0))
  done
  e=${net[engine]} t=${net[tcl]} l=${net[lua]}
  # A ratio above 1 means the engine is faster.
  awk -v name="$loop" -v e="$e" -v t="$t" -v l="$l" 'BEGIN {
    printf "%-9s %10d %10d %10d %10.2f %10.2f\n", name, e, t, l, (e > 0 ? t / e : 0), (e > 0 ? l / e : 0) }'
  unset full empty net
done

if [ "$callgrind" = --callgrind ]; then
  # Instructions of the whole run with N and with 1,000 iterations; the difference per iteration.
  instructions() { # LOOP N
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out.%p" --trace-children=yes \
      "$bin/vop" run "$work/$1.z" --headless --timeout 600 -- "$2" >/dev/null 2>"$work/cg.err" || true
    cat "$work"/cg.out* 2>/dev/null | awk '/^summary:/ { s += $2 } END { print s + 0 }'
    rm -f "$work"/cg.out*
  }
  for loop in counting string; do
    small=$(instructions "$loop" 1000)
    large=$(instructions "$loop" 101000)
    awk -v name="$loop" -v a="$small" -v b="$large" \
      'BEGIN { printf "%-9s %10.0f instructions per iteration\n", name, (b - a) / 100000 }'
  done
fi
