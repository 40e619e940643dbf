#!/usr/bin/env bash
# Times larkvault-cli against its peers on the same files, in one run, and prints
# medians and ratios: `openssl enc` with the same key and IV, `cp` of the same
# file, `cp -r` of a tree of small files, and the peak resident memory for a
# 1 GiB and a 4 GiB file.
#
#   bench/cli_vs_peers.sh [path/to/larkvault-cli]     (default: build/bin/larkvault-cli)
#
# RUNS sets the runs per command (default 5). Files live in /dev/shm so that the
# disk's write-back does not drown the figures. Commands and their peers run in
# turn (A B A B ...), so a change in the machine's load hits both alike.
set -euo pipefail

cli=$(realpath "${1:-build/bin/larkvault-cli}")
runs=${RUNS:-5}
gib=$((1 << 30))

if [ ! -x "$cli" ]; then
  echo "error: no program at $cli" >&2
  echo "hint: build first (cmake --preset default && cmake --build --preset default)" >&2
  exit 2
fi
free_kib=$(df --output=avail -k /dev/shm | tail -1)
if [ "$free_kib" -lt $((10 * 1024 * 1024)) ]; then
  echo "error: /dev/shm needs 10 GiB free for the 4 GiB memory test; it has $((free_kib / 1024)) MiB" >&2
  exit 2
fi

work=$(mktemp -d /dev/shm/larkvault-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"

# The password is the key (its bytes, cut or zero-filled to the key size), so a
# password of exactly 16 or 32 ASCII characters gives openssl the same key; the
# IV is the ASCII text of the program's fixed IV.
pw128=0123456789abcdef
pw256=0123456789abcdef0123456789ABCDEF
hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
iv=$(hex tq5rmaz7kdwe9huo)
printf '%s' "$pw128" >"$work/pw128"
printf '%s' "$pw256" >"$work/pw256"

lv() { "$cli" --data-dir "$data" "$@" -q; }

# ---- timing -----------------------------------------------------------------

now_ns() { date +%s%N; }

# time_pair NAME PREPARE A B: runs PREPARE (untimed), A, PREPARE, B, RUNS times,
# and records every wall time in $work/times.NAME.{a,b}.
time_pair() {
  local name=$1 prepare=$2 a=$3 b=$4 start
  : >"$work/times.$name.a"
  : >"$work/times.$name.b"
  for _ in $(seq "$runs"); do
    eval "$prepare"
    start=$(now_ns); eval "$a" >/dev/null; echo $(($(now_ns) - start)) >>"$work/times.$name.a"
    eval "$prepare"
    start=$(now_ns); eval "$b" >/dev/null; echo $(($(now_ns) - start)) >>"$work/times.$name.b"
  done
}

median_ms() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1e6 }'; }

results=()
# report NAME LABEL_A LABEL_B TARGET: the medians, their ratio and the target.
report() {
  local name=$1 ma mb ratio verdict
  ma=$(median_ms "$work/times.$name.a")
  mb=$(median_ms "$work/times.$name.b")
  ratio=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" -v t="$4" 'BEGIN { print (r <= t) ? "met" : "MISSED" }')
  results+=("$(printf '%-34s %9s ms %-22s %9s ms %6sx  target <= %sx  %s' \
    "$2" "$ma" "vs $3" "$mb" "$ratio" "$4" "$verdict")")
  echo "${results[-1]}"
}

# ---- the 1 GiB file ------------------------------------------------------------

echo "larkvault-cli: $cli; $runs runs per command; files in $work"
head -c "$gib" /dev/urandom >"$work/big.bin"
mkdir -p "$work/out" "$work/peer"
src="$work/big.bin"
fresh='rm -rf "$work/out" "$work/peer"; mkdir -p "$work/out" "$work/peer"'

# Ciphertexts to decrypt, made once by each program; checked against each other
# (all but the last block: PKCS7 padding here carries one random byte).
for bits in 128 256; do
  pw=pw$bits
  lv encrypt --key-bits "$bits" --mode cbc --padding pkcs7 --key-encoding utf8 \
    -o "$work/enc$bits" -p "$work/$pw" "$src"
  openssl enc "-aes-$bits-cbc" -K "$(hex "${!pw}")" -iv "$iv" -in "$src" -out "$work/ossl$bits.bin"
  if ! cmp -s -n $((gib)) "$work/enc$bits/big.bin" "$work/ossl$bits.bin"; then
    echo "error: larkvault-cli and openssl disagree on AES-$bits-CBC" >&2
    exit 1
  fi
done
lv encrypt --key-bits 128 --mode ecb --padding pkcs7 -o "$work/encecb" -p "$work/pw128" "$src"

for bits in 128 256; do
  k=$(hex "$(eval echo "\$pw$bits")")
  opts="--key-bits $bits --mode cbc --padding pkcs7 --key-encoding utf8 -p $work/pw$bits"
  time_pair "enc$bits" "$fresh" \
    "lv encrypt $opts -o $work/out $src" \
    "openssl enc -aes-$bits-cbc -K $k -iv $iv -in $src -out $work/peer/big.bin"
  report "enc$bits" "encrypt AES-$bits-CBC" "openssl enc" 0.7
  time_pair "dec$bits" "$fresh" \
    "lv decrypt $opts -o $work/out $work/enc$bits/big.bin" \
    "openssl enc -d -aes-$bits-cbc -K $k -iv $iv -in $work/ossl$bits.bin -out $work/peer/big.bin"
  report "dec$bits" "decrypt AES-$bits-CBC" "openssl enc -d" 0.6
done

o128="--key-bits 128 --padding pkcs7 -p $work/pw128"
time_pair cpenc "$fresh" "lv encrypt $o128 --mode cbc -o $work/out $src" "cp $src $work/peer/big.bin"
report cpenc "encrypt AES-128-CBC" "cp" 1.6
time_pair cpdec "$fresh" "lv decrypt $o128 --mode cbc -o $work/out $work/enc128/big.bin" \
  "cp $work/enc128/big.bin $work/peer/big.bin"
report cpdec "decrypt AES-128-CBC" "cp" 1.3
time_pair cpecb "$fresh" "lv encrypt $o128 --mode ecb -o $work/out $src" "cp $src $work/peer/big.bin"
report cpecb "encrypt AES-128-ECB" "cp" 1.3
time_pair cpecbd "$fresh" "lv decrypt $o128 --mode ecb -o $work/out $work/encecb/big.bin" \
  "cp $work/encecb/big.bin $work/peer/big.bin"
report cpecbd "decrypt AES-128-ECB" "cp" 1.3
time_pair cpfast "$fresh" "lv encrypt $o128 --method fast -o $work/out $src" "cp $src $work/peer/big.bin"
report cpfast "encrypt Fast (head only)" "cp" 1.2
rm -rf "$work/out" "$work/peer" "$work"/enc* "$work"/ossl*

# ---- a tree of 20,000 small files ---------------------------------------------

# 100 folders of 200 files, 1 to 8 KiB each, cut from one random buffer.
head -c $((8 << 20)) /dev/urandom >"$work/pool"
perl -e '
  my ($root, $poolFile) = @ARGV;
  open(my $in, "<:raw", $poolFile) or die "$poolFile: $!";
  local $/; my $pool = <$in>;
  srand(7);
  for my $d (0 .. 99) {
    my $dir = sprintf("%s/d%03d", $root, $d);
    mkdir $root; mkdir $dir or die "$dir: $!";
    for my $f (0 .. 199) {
      my $size = 1024 + int(rand(7169));
      open(my $out, ">:raw", sprintf("%s/f%03d.bin", $dir, $f)) or die "$dir: $!";
      print $out substr($pool, int(rand(length($pool) - $size)), $size);
    }
  }' "$work/tree" "$work/pool"
time_pair tree 'rm -rf "$work/out" "$work/peer"' \
  "lv encrypt $o128 --mode cbc -o $work/out $work/tree" "cp -r $work/tree $work/peer"
report tree "encrypt 20,000 files whole" "cp -r" 3.0
rm -rf "$work/tree" "$work/out" "$work/peer" "$work/pool"

# ---- peak resident memory -------------------------------------------------------

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
if [ -x /usr/bin/time ]; then
  for size_gib in 1 4; do
    head -c $((size_gib * gib)) /dev/urandom >"$work/mem.bin"
    rm -rf "$work/out"
    enc=$(peak_kib "$cli" --data-dir "$data" encrypt -q $o128 --mode cbc -o "$work/out" "$work/mem.bin")
    rm -rf "$work/dec"
    dec=$(peak_kib "$cli" --data-dir "$data" decrypt -q $o128 --mode cbc -o "$work/dec" "$work/out/mem.bin")
    rm -rf "$work/out" "$work/dec" "$work/mem.bin"
    for pair in "encrypt:$enc" "decrypt:$dec"; do
      kib=${pair#*:}
      verdict=$([ "$kib" -le $((32 * 1024)) ] && echo met || echo MISSED)
      results+=("$(printf 'peak memory, %s a %d GiB file: %6.1f MiB  target <= 32 MiB  %s' \
        "${pair%%:*}" "$size_gib" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$verdict")")
      echo "${results[-1]}"
    done
  done
else
  results+=("peak memory: not measured (/usr/bin/time is missing; install the package time)")
fi

echo
echo "summary (medians of $runs runs; ratio = larkvault-cli / peer):"
printf '  %s\n' "${results[@]}"
