#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-19, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own configuration and runs them all
# within one time budget. A target is any executable named *_fuzzer; its seeds
# are the files of every folder named fuzz/corpus/<target name> in the tree.
#
# BRUME_FUZZ_SECONDS (default 240) is the wall time of the whole fuzzing run:
# the targets run side by side, as many at once as there are processors
# (BRUME_JOBS), and share it, each getting at least BRUME_FUZZ_MIN_SECONDS
# (default 20). Adding a target therefore shortens the others' turns rather
# than lengthening the run. A crash, leak or time-out fails the script and
# names the file that reproduces it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRUME_FUZZ_BUILD_DIR:-$root/build/fuzz}"
budget="${BRUME_FUZZ_SECONDS:-240}"
minimum="${BRUME_FUZZ_MIN_SECONDS:-20}"
jobs="${BRUME_JOBS:-$(nproc)}"

build_start=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBRUME_FUZZERS=ON -DBRUME_TESTS=OFF -DBRUME_BENCHMARKS=OFF \
      -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
# Only the fuzz targets and what they link: a module no fuzzer needs does not
# have to build with clang.
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_fuzzer\): .*/\1/p' | grep -v '^cmake_' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
echo "fuzz build: $((SECONDS - build_start)) s"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-19/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The budget is split into rounds of `slots` targets each.
count=${#targets[@]}
slots=$(( jobs < count ? jobs : count ))
[ "$slots" -ge 1 ] || slots=1
rounds=$(( (count + slots - 1) / slots ))
seconds=$(( budget / rounds ))
[ "$seconds" -ge "$minimum" ] || seconds=$minimum
echo "fuzzing ${count} targets, ${slots} at a time, ${seconds} s each"

logs="$build/logs"
artifacts="$build/artifacts"
mkdir -p "$logs" "$artifacts"

run_one() {
  local name="$1" fuzzer work seeds
  fuzzer="$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)"
  if [ -z "$fuzzer" ]; then
    echo "$name: not built" >"$logs/$name.log"
    return 1
  fi
  work="$build/corpus/$name"
  mkdir -p "$work"
  mapfile -t seeds < <(find "$root" -path "$root/build" -prune -o -type d -path "*/fuzz/corpus/$name" -print)
  echo "seeds: ${seeds[*]:-none}" >"$logs/$name.log"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$work" "${seeds[@]}" >>"$logs/$name.log" 2>&1
}

# Reports one finished target: its totals, or on failure the end of its log
# and the reproducer's path.
report() {
  local name="$1" code="$2" log="$logs/$1.log" runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$code" -eq 0 ]; then
    echo "== $name: ok, ${runs:-?} runs in ${seconds} s"
    return
  fi
  echo "== $name: FAILED (exit $code), log $log"
  tail -n 60 "$log"
  local reproducer
  reproducer="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)"
  if [ -n "$reproducer" ]; then
    echo "$name: reproducer: $reproducer (run: $(find "$build" -type f -name "$name" -perm -u+x | head -n 1) $reproducer)"
  fi
}

status=0
declare -A names=()
next=0
running=0
while [ "$next" -lt "$count" ] || [ "$running" -gt 0 ]; do
  while [ "$next" -lt "$count" ] && [ "$running" -lt "$slots" ]; do
    name="${targets[$next]}"
    run_one "$name" &
    names[$!]="$name"
    next=$((next + 1))
    running=$((running + 1))
  done
  code=0
  wait -n -p done_pid || code=$?
  running=$((running - 1))
  report "${names[$done_pid]}" "$code"
  [ "$code" -eq 0 ] || status=1
done
exit $status
