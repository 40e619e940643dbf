#!/usr/bin/env bash
# Times larkvault-cli running files beside each other, in one run, and prints
# medians and ratios:
#   jobs    4 files of 256 MiB, AES-128-CBC encrypt, --jobs 2 against --jobs 1
#           (target: --jobs 2 at >= 1.7x the rate)
#   tree    20,000 files of 1-8 KiB in 100 folders, encrypt (default --jobs, and
#           --jobs 1) against cp -r (target <= 1.2x the time)
#   memory  peak resident memory of --jobs 8 over 8 files of 1 GiB (sparse
#           sources, outputs on disk; target <= 64 MiB)
#
#   bench/parallel_rows.sh [path/to/larkvault-cli]     (default: build/bin/larkvault-cli)
#
# Environment:
#   RUNS=N         pairs per comparison (default 7)
#   PARTS="..."    which parts to run, any of: jobs tree memory (default all three)
#   DISK_DIR=DIR   where the memory part writes its 8 GiB of outputs (default /var/tmp)
#
# The jobs and tree parts live in /dev/shm so that the disk's write-back does not
# drown the figures. The machine is shared, so every command runs paired with its
# peer, in turn (A B, then B A, ...), each after the same untimed clean-up; the
# verdict is the median of the pairs' ratios. The load average before and after
# is printed beside it.
set -euo pipefail

cli=$(realpath "${1:-build/bin/larkvault-cli}")
runs=${RUNS:-7}
parts=${PARTS:-jobs tree memory}
disk_dir=${DISK_DIR:-/var/tmp}
part() { [[ " $parts " == *" $1 "* ]]; }

if [ ! -x "$cli" ]; then
  echo "error: no program at $cli" >&2
  echo "hint: build first (cmake --preset default && cmake --build --preset default)" >&2
  exit 2
fi

work=$(mktemp -d /dev/shm/larkvault-bench.XXXXXX)
disk=$(mktemp -d "$disk_dir/larkvault-bench.XXXXXX")
trap 'rm -rf "$work" "$disk"' EXIT
data="$work/data"
mkdir -p "$data"
printf '%s' 0123456789abcdef >"$work/pw"
lv() { "$cli" --data-dir "$data" "$@" -q; }
o128="--key-bits 128 --mode cbc --padding pkcs7 -p $work/pw"

now_ns() { date +%s%N; }
timed() {
  local start
  start=$(now_ns)
  eval "$1" >/dev/null
  echo $(($(now_ns) - start))
}

# time_pair NAME PREPARE A B: RUNS pairs of A and B, each after PREPARE (untimed),
# A first in odd pairs and B first in even ones; wall times in $work/times.NAME.{a,b}.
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
# report NAME LABEL_A LABEL_B TARGET MODE: MODE "time" checks A's time / B's time
# <= TARGET; MODE "speedup" checks B's time / A's time >= TARGET.
report() {
  local name=$1 ma mb ratio verdict
  ma=$(median_ms "$work/times.$name.a")
  mb=$(median_ms "$work/times.$name.b")
  if [ "$5" = speedup ]; then
    ratio=$(paste "$work/times.$name.a" "$work/times.$name.b" | awk '{ print $2 / $1 }' | median |
      awk '{ printf "%.2f", $1 }')
    verdict=$(awk -v r="$ratio" -v t="$4" 'BEGIN { print (r >= t) ? "met" : "MISSED" }')
    results+=("$(printf '%-40s %8s ms vs %-18s %8s ms  speed-up %5sx  target >= %sx  %s' \
      "$2" "$ma" "$3" "$mb" "$ratio" "$4" "$verdict")")
  else
    ratio=$(paste "$work/times.$name.a" "$work/times.$name.b" | awk '{ print $1 / $2 }' | median |
      awk '{ printf "%.2f", $1 }')
    verdict=$(awk -v r="$ratio" -v t="$4" 'BEGIN { print (r <= t) ? "met" : "MISSED" }')
    results+=("$(printf '%-40s %8s ms vs %-18s %8s ms  time %5sx  target <= %sx  %s' \
      "$2" "$ma" "$3" "$mb" "$ratio" "$4" "$verdict")")
  fi
  echo "${results[-1]}"
}

load_before=$(load)
echo "larkvault-cli: $cli; $runs pairs per comparison; $(nproc) cores; load before: $load_before"

if part jobs; then
  mkdir -p "$work/four"
  for i in 1 2 3 4; do
    head -c $((256 << 20)) /dev/urandom >"$work/four/f$i.bin"
  done
  time_pair jobs 'rm -rf "$work/out"' \
    "lv encrypt $o128 --jobs 2 -o $work/out $work/four" \
    "lv encrypt $o128 --jobs 1 -o $work/out $work/four"
  report jobs "encrypt 4 x 256 MiB AES-128-CBC, --jobs 2" "--jobs 1" 1.7 speedup
  rm -rf "$work/four" "$work/out"
fi

# 100 folders of 200 files, 1 to 8 KiB each, cut from one random buffer.
make_tree() {
  perl -e '
    my ($root, $poolFile) = @ARGV;
    open(my $in, "<:raw", $poolFile) or die "$poolFile: $!";
    local $/; my $pool = <$in>;
    srand(7);
    mkdir $root;
    for my $d (0 .. 99) {
      my $dir = sprintf("%s/d%03d", $root, $d);
      mkdir $dir or die "$dir: $!";
      for my $f (0 .. 199) {
        my $size = 1024 + int(rand(7169));
        open(my $out, ">:raw", sprintf("%s/f%03d.bin", $dir, $f)) or die "$dir: $!";
        print $out substr($pool, int(rand(length($pool) - $size)), $size);
      }
    }' "$1" "$work/pool"
}

if part tree; then
  head -c $((8 << 20)) /dev/urandom >"$work/pool"
  make_tree "$work/tree"
  time_pair tree 'rm -rf "$work/out" "$work/peer"' \
    "lv encrypt $o128 -o $work/out $work/tree" "cp -r $work/tree $work/peer"
  report tree "encrypt 20,000 small files (default jobs)" "cp -r" 1.2 time
  time_pair tree1 'rm -rf "$work/out" "$work/peer"' \
    "lv encrypt $o128 --jobs 1 -o $work/out $work/tree" "cp -r $work/tree $work/peer"
  report tree1 "encrypt 20,000 small files, --jobs 1" "cp -r" 1.2 time
  rm -rf "$work/tree" "$work/out" "$work/peer" "$work/pool"
fi

if ! part memory; then
  :
elif [ -x /usr/bin/time ]; then
  mkdir -p "$disk/eight"
  for i in 1 2 3 4 5 6 7 8; do
    truncate -s 1G "$disk/eight/f$i.bin"
  done
  kib=$(/usr/bin/time -v "$cli" --data-dir "$data" encrypt -q $o128 --jobs 8 -o "$disk/out" "$disk/eight" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
  verdict=$([ "$kib" -le $((64 * 1024)) ] && echo met || echo MISSED)
  results+=("$(printf 'peak memory, --jobs 8 over 8 files of 1 GiB: %6.1f MiB  target <= 64 MiB  %s' \
    "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$verdict")")
  echo "${results[-1]}"
  rm -rf "$disk/eight" "$disk/out"
else
  results+=("peak memory: not measured (/usr/bin/time is missing; install the package time)")
fi

echo
echo "summary ($runs pairs; medians, median of the pairs' ratios):"
echo "  load average before: $load_before; after: $(load)"
printf '  %s\n' "${results[@]}"
