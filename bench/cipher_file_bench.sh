#!/usr/bin/env bash
# One 1 GiB file end to end through larkvault-cli, beside what it is measured against,
# in one run, with medians and ratios:
#   - AES-128-CBC encryption against the AES-NI kernel alone (cipher_block_bench's
#     kernel/aesni/encrypt/cbc/128, timed in the same pair), as a rate: target >= 0.9x;
#   - AES-128-CBC decryption and ECB both ways against `cp` of the same file, as a
#     time: target <= 1.1x.
#
#   bench/cipher_file_bench.sh [BUILD_DIR]      (default: build)
#
# Environment:
#   RUNS=N      pairs per case (default 7)
#   DIR=PATH    where the files live (default /dev/shm: the page cache alone, so that
#               the disk's write-back does not drown the figures; every run finds its
#               input in the page cache)
#
# The machine may be shared, so each command runs paired with its peer, in turn
# (A B, then B A, ...), after the same untimed clean-up; the verdict is the median of
# the pairs' ratios. Both wall time and CPU time (user + system of the whole process,
# the writer thread included) are measured; the wall-time ratio is the verdict on an
# idle machine, the CPU-time ratio is the steadier one on a busy machine, where a
# second thread finds no free core. The load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${RUNS:-7}
dir=${DIR:-/dev/shm}
gib=$((1 << 30))
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target larkvault-cli cipher_block_bench >/dev/null
cli=$(realpath "$build/bin/larkvault-cli")
kernel_bench=$(realpath "$build/bin/cipher_block_bench")
if [ ! -x /usr/bin/time ]; then
  echo "error: /usr/bin/time is missing (Debian package: time)" >&2
  exit 2
fi
if [ "$(df --output=avail -k "$dir" | tail -1)" -lt $((4 * 1024 * 1024)) ]; then
  echo "error: $dir needs 4 GiB free" >&2
  exit 2
fi

work=$(mktemp -d "$dir/larkvault-file-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
printf '%s' 0123456789abcdef >"$work/pw"
lv=("$cli" --data-dir "$work/data")
opts=(-q --key-bits 128 --padding pkcs7 -p "$work/pw")

# timed COMMAND...: "wall_seconds cpu_seconds" of one run.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time"
}

# The kernel's time for 1 GiB: its per-16-KiB times (wall and CPU) scaled up.
kernel_gib() {
  "$kernel_bench" --benchmark_filter='^kernel/aesni/encrypt/cbc/128$' --benchmark_min_time=1 \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v n=$((gib / 16384)) '/^"kernel/ { printf "%.3f %.3f\n", $3 * n / 1e9, $4 * n / 1e9 }'
}

fresh() { rm -rf "$work/out" "$work/peer"; mkdir -p "$work/out" "$work/peer"; }

# pair NAME "A..." "B...": RUNS pairs; lines "wallA cpuA wallB cpuB" in $work/NAME.
pair() {
  local name=$1 a=$2 b=$3 ta tb
  : >"$work/$name"
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      fresh; ta=$(eval "$a"); fresh; tb=$(eval "$b")
    else
      fresh; tb=$(eval "$b"); fresh; ta=$(eval "$a")
    fi
    echo "$ta $tb" >>"$work/$name"
  done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

results=()
# report NAME LABEL PEER TARGET rate|time: medians and the median of the pairs' ratios,
# in wall and CPU time; "rate" ratios are peer time / our time (higher is better),
# "time" ratios our time / peer time (lower is better).
report() {
  local name=$1 label=$2 peer=$3 target=$4 kind=$5 line
  line=$(awk -v kind="$kind" -v target="$target" -v label="$label" -v peer="$peer" '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
      n++; wa[n] = $1; ca[n] = $2; wb[n] = $3; cb[n] = $4
      rw[n] = kind == "rate" ? $3 / $1 : $1 / $3
      rc[n] = kind == "rate" ? $4 / $2 : $2 / $4
    }
    END {
      w = median(rw, n); c = median(rc, n)
      met = kind == "rate" ? (w >= target ? "met" : "MISSED") : (w <= target ? "met" : "MISSED")
      metc = kind == "rate" ? (c >= target ? "met" : "MISSED") : (c <= target ? "met" : "MISSED")
      printf "%-24s %5.2f s wall %5.2f s cpu | %-16s %5.2f s wall %5.2f s cpu | %s %4.2fx wall (%s), %4.2fx cpu (%s); target %s %s\n",
        label, median(wa, n), median(ca, n), peer, median(wb, n), median(cb, n),
        kind == "rate" ? "rate" : "time", w, met, c, metc, kind == "rate" ? ">=" : "<=", target
    }' "$work/$name")
  results+=("$line")
  echo "$line"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
load_before=$(load)
echo "larkvault-cli: $cli; $runs pairs per case; files in $work; load before: $load_before"

head -c "$gib" /dev/urandom >"$work/plain.bin"
"${lv[@]}" encrypt "${opts[@]}" --mode cbc -o "$work/cbc" "$work/plain.bin"
"${lv[@]}" encrypt "${opts[@]}" --mode ecb -o "$work/ecb" "$work/plain.bin"
cat "$work/plain.bin" "$work/cbc/plain.bin" "$work/ecb/plain.bin" >/dev/null  # warm

pair enc_cbc "timed \"\${lv[@]}\" encrypt \"\${opts[@]}\" --mode cbc -o $work/out $work/plain.bin" "kernel_gib"
report enc_cbc "encrypt AES-128-CBC" "kernel alone" 0.9 rate
pair dec_cbc "timed \"\${lv[@]}\" decrypt \"\${opts[@]}\" --mode cbc -o $work/out $work/cbc/plain.bin" \
  "timed cp $work/cbc/plain.bin $work/peer/"
report dec_cbc "decrypt AES-128-CBC" "cp" 1.1 time
pair enc_ecb "timed \"\${lv[@]}\" encrypt \"\${opts[@]}\" --mode ecb -o $work/out $work/plain.bin" "timed cp $work/plain.bin $work/peer/"
report enc_ecb "encrypt AES-128-ECB" "cp" 1.1 time
pair dec_ecb "timed \"\${lv[@]}\" decrypt \"\${opts[@]}\" --mode ecb -o $work/out $work/ecb/plain.bin" \
  "timed cp $work/ecb/plain.bin $work/peer/"
report dec_ecb "decrypt AES-128-ECB" "cp" 1.1 time

echo
echo "summary ($runs pairs; medians; ratios are the medians of the pairs' ratios):"
echo "  load average before: $load_before; after: $(load)"
printf '  %s\n' "${results[@]}"
