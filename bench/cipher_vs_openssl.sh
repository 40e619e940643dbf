#!/usr/bin/env bash
# Runs the cipher benchmarks beside `openssl speed -evp` for the same ciphers, in one
# run, and prints throughputs and ratios:
#   - AES-NI path against OpenSSL with AES-NI;
#   - portable path against OpenSSL with AES-NI masked off (OPENSSL_ia32cap).
# "kernel" is the many-block transform over a 16 KiB buffer, the work `openssl speed
# -bytes 16384` times; "stream" is AESEncryptStream/AESDecryptStream over 64 MiB in
# memory, without a progress callback and with one that does nothing, called after
# every block ("+callback"), every 256 KiB, as the batches ask ("+cb/256K"), or once per
# chunk of the stream layer ("+cb/chunk"). A last table sets the streams beside the
# kernel itself: the stream layer's overhead, with the targets it is held to (CBC
# encryption >= 0.95x of the kernel, ECB and CBC decryption >= 0.8x, callback on).
# All figures are CPU time, as `openssl speed` measures by default; for the streams the
# whole process's, as a file output is written on a second thread.
#
# Usage: bench/cipher_vs_openssl.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target cipher_block_bench cipher_stream_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
masked='~0x200000200000000'  # clears the AES-NI and PCLMULQDQ bits

# openssl speed prints its figure in 1000s of bytes per second on its last line.
openssl_rate() {  # cipher, encrypt|decrypt, plain|masked
  local args=(speed -seconds 1 -bytes 16384 -evp "$1")
  [ "$2" = decrypt ] && args+=(-decrypt)
  if [ "$3" = masked ]; then
    OPENSSL_ia32cap=$masked openssl "${args[@]}" 2>/dev/null | tail -n 1
  else
    openssl "${args[@]}" 2>/dev/null | tail -n 1
  fi | awk '{ v = $NF; sub(/k$/, "", v); printf "%.0f\n", v * 1000 }'
}

echo "Running openssl speed (24 runs of 1 s)..." >&2
for bits in 128 192 256; do
  for mode in ecb cbc; do
    for dir in encrypt decrypt; do
      for flavour in plain masked; do
        echo "openssl/$flavour/$dir/$mode/$bits,$(openssl_rate "aes-$bits-$mode" "$dir" "$flavour")"
      done
    done
  done
done >"$work/rates.csv"

# Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...
bench_rates() {
  "$@" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null |
    awk -F, '/^"(kernel|stream)\// { gsub(/"/, "", $1); sub(/\/process_time$/, "", $1); printf "%s,%.0f\n", $1, $6 }'
}
echo "Running the block kernel benchmarks..." >&2
bench_rates "$build/bin/cipher_block_bench" --benchmark_filter='^kernel/' >>"$work/rates.csv"
echo "Running the stream benchmarks on the default path..." >&2
bench_rates "$build/bin/cipher_stream_bench" >>"$work/rates.csv"
echo "Running the stream benchmarks on the portable path..." >&2
LARKVAULT_NO_AESNI=1 bench_rates "$build/bin/cipher_stream_bench" >>"$work/rates.csv"

awk -F, '
  { rate[$1] = $2 }
  function gb(x) { return sprintf("%6.2f", x / 1e9) }
  function cell(name, peer) {
    if (!(name in rate) || peer == 0) { return "      -        " }
    return sprintf("%s (%4.2fx)", gb(rate[name]), rate[name] / peer)
  }
  function section(title, path, flavour) {
    printf "\n%s\n", title
    printf "%-22s %10s %16s %16s %16s %16s\n", "cipher", "openssl", "kernel", "stream", "stream+callback",
           "stream+cb/256K"
    for (b = 128; b <= 256; b += 64) {
      split("ecb cbc", modes, " ")
      for (m = 1; m <= 2; m++) {
        split("encrypt decrypt", dirs, " ")
        for (d = 1; d <= 2; d++) {
          key = dirs[d] "/" modes[m] "/" b
          peer = rate["openssl/" flavour "/" key]
          printf "%-22s %10s %16s %16s %16s %16s\n", sprintf("AES-%d %s %s", b, toupper(modes[m]), dirs[d]),
                 gb(peer), cell("kernel/" path "/" key, peer), cell("stream/" path "/" key "/no_callback", peer),
                 cell("stream/" path "/" key "/callback", peer), cell("stream/" path "/" key "/callback_256k", peer)
        }
      }
    }
  }
  function overhead(title, path) {
    printf "\n%s\n", title
    printf "%-22s %8s %16s %16s %16s %8s\n", "cipher", "kernel", "stream", "stream+cb/chunk", "stream+cb/256K",
           "target"
    for (b = 128; b <= 256; b += 64) {
      split("ecb cbc", modes, " ")
      for (m = 1; m <= 2; m++) {
        split("encrypt decrypt", dirs, " ")
        for (d = 1; d <= 2; d++) {
          key = dirs[d] "/" modes[m] "/" b
          kernel = rate["kernel/" path "/" key]
          target = (key ~ /^encrypt\/cbc/) ? 0.95 : 0.8
          chunk = rate["stream/" path "/" key "/callback_chunk"]
          verdict = kernel == 0 ? "" : (chunk / kernel >= target ? "met" : "MISSED")
          printf "%-22s %8s %16s %16s %16s  >= %.2fx %s\n", sprintf("AES-%d %s %s", b, toupper(modes[m]), dirs[d]),
                 gb(kernel), cell("stream/" path "/" key "/no_callback", kernel),
                 cell("stream/" path "/" key "/callback_chunk", kernel),
                 cell("stream/" path "/" key "/callback_256k", kernel), target, verdict
        }
      }
    }
  }
  END {
    print "Throughput in GB/s (10^9 bytes per second of CPU time); ratio against OpenSSL in brackets."
    section("AES-NI path vs OpenSSL with AES-NI", "aesni", "plain")
    section("Portable path vs OpenSSL with AES-NI masked (OPENSSL_ia32cap=" masked ")", "portable", "masked")
    print "\nThe stream layer against the kernel alone (ratio to the kernel in brackets; the kernel"
    print "works on 16 KiB in the cache, the streams on 64 MiB in memory)."
    overhead("AES-NI path", "aesni")
    overhead("Portable path", "portable")
  }' masked="$masked" "$work/rates.csv"
