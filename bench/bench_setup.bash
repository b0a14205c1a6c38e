# Sourced by the benchmarks that measure the engine beside a bare Qt program.
#
# bench_setup BUILD_DIR PROGRAM...: `bin` is BUILD_DIR/bin, where every program named must be; `work`
# is a scratch folder that goes at the end, holding the engine's settings and runtime folders.
bench_setup() {
  local build=$1 program
  shift
  bin=$(cd "$build/bin" && pwd)
  for program in "$@"; do
    [[ -x "$bin/$program" ]] || { echo "missing $bin/$program (build it first)" >&2; exit 1; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# in_xvfb ARGUMENTS...: the benchmark runs again, whole, inside one Xvfb display of its own (call it
# first, with the script's arguments).
in_xvfb() {
  if [[ "${ROVA_BENCH_IN_XVFB:-}" != 1 ]]; then
    ROVA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
  fi
}

# make_package NAME SOURCE: packs the script source as work/NAME.vop and prints that path.
make_package() {
  mkdir -p "$work/$1"
  printf '%s\n' "$2" > "$work/$1/identity.z"
  "$bin/vop" pack "$work/$1" -o "$work/$1.vop" >/dev/null
  echo "$work/$1.vop"
}
