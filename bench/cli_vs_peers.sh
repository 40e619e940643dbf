#!/usr/bin/env bash
# Times larkvault-cli against its peers on the same files, in one run, and prints
# medians and ratios: `openssl enc` with the same key and IV, `cp` of the same
# file, `cp -r` of trees of small files, and the peak resident memory for a
# 1 GiB and a 4 GiB file.
#
#   bench/cli_vs_peers.sh [path/to/larkvault-cli]     (default: build/bin/larkvault-cli)
#
# Environment:
#   RUNS=N           runs per command and peer (default 11)
#   PARTS="..."      which parts to run, any of: big tree memory (default all three)
#   TREE_FOLDERS=".."  layouts of the 20,000-file tree, as numbers of folders
#                    (default "100 50": 100 folders of 200 files, 50 of 400)
#
# Files live in /dev/shm so that the disk's write-back does not drown the figures.
# The machine is shared, so every command runs paired with its peer, in turn
# (A B, then B A, ...), each after the same untimed clean-up; the verdict is the
# median of the pairs' ratios, which a change of load during the run hits least.
# The ratio of the two medians, the spread of the peer's times and the load
# average before and after are printed beside it.
set -euo pipefail

cli=$(realpath "${1:-build/bin/larkvault-cli}")
runs=${RUNS:-11}
parts=${PARTS:-big tree memory}
tree_folders=${TREE_FOLDERS:-100 50}
gib=$((1 << 30))
part() { [[ " $parts " == *" $1 "* ]]; }

if [ ! -x "$cli" ]; then
  echo "error: no program at $cli" >&2
  echo "hint: build first (cmake --preset default && cmake --build --preset default)" >&2
  exit 2
fi
free_kib=$(df --output=avail -k /dev/shm | tail -1)
if part memory && [ "$free_kib" -lt $((10 * 1024 * 1024)) ]; then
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
o128="--key-bits 128 --padding pkcs7 -p $work/pw128"

# ---- timing -----------------------------------------------------------------

now_ns() { date +%s%N; }

# timed COMMAND: the wall time of COMMAND in nanoseconds.
timed() {
  local start
  start=$(now_ns)
  eval "$1" >/dev/null
  echo $(($(now_ns) - start))
}

# time_pair NAME PREPARE A B: RUNS pairs of A and B, each after PREPARE (untimed);
# A goes first in odd pairs and B in even ones. Records the wall times in
# $work/times.NAME.{a,b}, a pair to a line.
time_pair() {
  local name=$1 prepare=$2 a=$3 b=$4 ta tb
  : >"$work/times.$name.a"
  : >"$work/times.$name.b"
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      eval "$prepare"; ta=$(timed "$a")
      eval "$prepare"; tb=$(timed "$b")
    else
      eval "$prepare"; tb=$(timed "$b")
      eval "$prepare"; ta=$(timed "$a")
    fi
    echo "$ta" >>"$work/times.$name.a"
    echo "$tb" >>"$work/times.$name.b"
  done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median_ms() { median <"$1" | awk '{ printf "%.1f", $1 / 1e6 }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

results=()
# report NAME LABEL_A LABEL_B TARGET: the medians, the median of the pairs' ratios
# (the verdict), the ratio of the medians and the peer's range.
report() {
  local name=$1 ma mb ratio of_medians spread verdict
  ma=$(median_ms "$work/times.$name.a")
  mb=$(median_ms "$work/times.$name.b")
  ratio=$(paste "$work/times.$name.a" "$work/times.$name.b" | awk '{ print $1 / $2 }' | median |
    awk '{ printf "%.2f", $1 }')
  of_medians=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", a / b }')
  spread=$(sort -n "$work/times.$name.b" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f-%.0f", lo / 1e6, hi / 1e6 }')
  verdict=$(awk -v r="$ratio" -v t="$4" 'BEGIN { print (r <= t) ? "met" : "MISSED" }')
  results+=("$(printf '%-36s %8s ms %-20s %8s ms (%s ms) %5sx (of medians %sx)  target <= %sx  %s' \
    "$2" "$ma" "vs $3" "$mb" "$spread" "$ratio" "$of_medians" "$4" "$verdict")")
  echo "${results[-1]}"
}

load_before=$(load)
echo "larkvault-cli: $cli; $runs pairs per command; files in $work; load before: $load_before"

# ---- the 1 GiB file ------------------------------------------------------------

if part big; then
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
  rm -rf "$work/out" "$work/peer" "$work"/enc* "$work"/ossl* "$work/big.bin"
fi

# ---- trees of 20,000 small files ----------------------------------------------

# N folders of 20,000 / N files, 1 to 8 KiB each, cut from one random buffer.
make_tree() {
  perl -e '
    my ($root, $poolFile, $folders) = @ARGV;
    open(my $in, "<:raw", $poolFile) or die "$poolFile: $!";
    local $/; my $pool = <$in>;
    srand(7);
    mkdir $root;
    for my $d (0 .. $folders - 1) {
      my $dir = sprintf("%s/d%03d", $root, $d);
      mkdir $dir or die "$dir: $!";
      for my $f (0 .. 20000 / $folders - 1) {
        my $size = 1024 + int(rand(7169));
        open(my $out, ">:raw", sprintf("%s/f%03d.bin", $dir, $f)) or die "$dir: $!";
        print $out substr($pool, int(rand(length($pool) - $size)), $size);
      }
    }' "$1" "$work/pool" "$2"
}

if part tree; then
  head -c $((8 << 20)) /dev/urandom >"$work/pool"
  for folders in $tree_folders; do
    make_tree "$work/tree" "$folders"
    time_pair "tree$folders" 'rm -rf "$work/out" "$work/peer"' \
      "lv encrypt $o128 --mode cbc -o $work/out $work/tree" "cp -r $work/tree $work/peer"
    report "tree$folders" "encrypt 20,000 files in $folders folders" "cp -r" 2.0
    rm -rf "$work/tree" "$work/out" "$work/peer"
  done
  rm -f "$work/pool"
fi

# ---- peak resident memory -------------------------------------------------------

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
if ! part memory; then
  :
elif [ -x /usr/bin/time ]; then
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
echo "summary ($runs pairs; medians, peer's range, median of the pairs' ratios larkvault-cli / peer):"
echo "  load average before: $load_before; after: $(load)"
printf '  %s\n' "${results[@]}"
