#!/usr/bin/env bash
# Times a whole-file encrypt of a 1 GiB file through the window's batch worker and
# progress dialog (run_worker_bench) against the same run by larkvault-cli, in turn
# (A B A B ...), and prints the medians and their ratio (target <= 1.05).
#
#   bench/worker_vs_cli.sh [BUILD_DIR]     (default: build)
#
# RUNS sets the runs per program (default 5). The file lives in /dev/shm so that
# the disk's write-back does not drown the figures.
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${RUNS:-5}
cli="$build/bin/larkvault-cli"
gui="$build/bin/run_worker_bench"
for program in "$cli" "$gui"; do
  if [ ! -x "$program" ]; then
    echo "error: no program at $program" >&2
    echo "hint: cmake --build $build --target larkvault-cli run_worker_bench" >&2
    exit 2
  fi
done

work=$(mktemp -d /dev/shm/larkvault-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
printf '%s' 0123456789abcdef >"$work/pw"
head -c $((1 << 30)) /dev/urandom >"$work/big.bin"
# The dialog needs a screen; an offscreen one paints the same widgets.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

now_ns() { date +%s%N; }
: >"$work/times.a"
: >"$work/times.b"
for _ in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir "$work/out"
  start=$(now_ns)
  "$gui" "$work/data" "$work/pw" "$work/out" "$work/big.bin" 2>/dev/null
  echo $(($(now_ns) - start)) >>"$work/times.a"
  rm -rf "$work/out" && mkdir "$work/out"
  start=$(now_ns)
  "$cli" --data-dir "$work/data" encrypt -q -p "$work/pw" -o "$work/out" "$work/big.bin"
  echo $(($(now_ns) - start)) >>"$work/times.b"
done

median_ms() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1e6 }'; }
ma=$(median_ms "$work/times.a")
mb=$(median_ms "$work/times.b")
ratio=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", a / b }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.05) ? "met" : "MISSED" }')
echo "encrypt 1 GiB whole, $runs runs each (medians):"
echo "  worker + progress dialog  $ma ms"
echo "  larkvault-cli             $mb ms"
echo "  ratio $ratio  target <= 1.05  $verdict"
