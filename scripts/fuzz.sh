#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UBSan) and runs each for a bounded time, two at a time, from a copy of its seeds in
# a scratch folder, so that the repository stays as it is; the inputs kept in
# tests/fuzz/regressions are read too. Fails on any finding: a crash or failed check,
# a leak or other sanitizer report, an input slower than the timeout or one that
# takes more memory than the limit. The input that did it is left in the scratch
# folder, which the output names. Prints each target's executions.
#
# LARKVAULT_FUZZ_SECONDS: seconds per target (default 20).
# Names of targets on the command line (ini_file, stream_decrypt, ...) run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${LARKVAULT_FUZZ_SECONDS:-20}
# One input may take this long; the slowest, a megabyte of ciphertext, take under a second.
timeout_seconds=10
rss_limit_mb=2048

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for program in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$program")
    names+=("${name%_fuzz}")
  done
fi

root=$PWD
# In memory where it can be: the settings target syncs a file at every run.
scratch_base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch_base=/dev/shm
fi
scratch=$(mktemp -d "$scratch_base/larkvault-fuzz.XXXXXX")
# The targets' own scratch files go with the rest.
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1

# Runs one target in a folder of the scratch folder named after the run; its output
# goes to log there. Further arguments are settings of the environment for the run.
run_target() {
  local run=$1 name=$2
  shift 2
  local folder=$scratch/$run
  mkdir -p "$folder/corpus"
  cp -r "tests/fuzz/corpus/$name/." "$folder/corpus/"
  (cd "$folder" && env "$@" "$root/build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" \
    -timeout="$timeout_seconds" -rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$rss_limit_mb" \
    -print_final_stats=1 -artifact_prefix="$folder/" \
    corpus "$root/tests/fuzz/regressions/$name" >log 2>&1)
}

report() {
  local name=$1 status=$2
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name/log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $name: ${executions:-?} executions in ${seconds} s, nothing found"
  else
    echo "fuzz: $name FAILED (status $status) after ${executions:-?} executions; its output:" >&2
    tail -n 60 "$scratch/$name/log" >&2
    echo "fuzz: the input that did it is in $scratch/$name/" >&2
  fi
}

# Each target once, and the cipher's a second time on its portable AES code, which a
# machine with AES instructions would otherwise never take: "run target [VAR=value]".
runs=()
for name in "${names[@]}"; do
  if [ ! -x "build-fuzz/fuzz/${name}_fuzz" ]; then
    echo "fuzz: no target $name" >&2
    exit 2
  fi
  runs+=("$name $name")
  if [ "$name" = stream_decrypt ]; then
    runs+=("stream_decrypt_portable_aes $name LARKVAULT_NO_AESNI=1")
  fi
done

# Two runs at a time, one per core.
failed=0
declare -A running=()
# Waits for one of the running targets and reports it.
wait_one() {
  local status=0 done_pid
  wait -n -p done_pid "${!running[@]}" || status=$?
  report "${running[$done_pid]}" "$status" || true
  [ "$status" -eq 0 ] || failed=1
  unset "running[$done_pid]"
}
for entry in "${runs[@]}"; do
  read -r -a run <<<"$entry"
  run_target "${run[@]}" &
  running[$!]=${run[0]}
  while [ ${#running[@]} -ge 2 ]; do
    wait_one
  done
done
while [ ${#running[@]} -gt 0 ]; do
  wait_one
done

if [ "$failed" -ne 0 ]; then
  exit 1
fi
rm -rf "$scratch"
