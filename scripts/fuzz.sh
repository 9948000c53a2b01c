#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-19, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own configuration and runs each one for
# a bounded time. A target is any executable named *_fuzzer; its seeds are the
# files of every folder named fuzz/corpus/<target name> in the tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRUME_FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${BRUME_FUZZ_SECONDS:-60}"
jobs="${BRUME_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBRUME_FUZZERS=ON -DBRUME_TESTS=OFF -DBRUME_BENCHMARKS=OFF \
      -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19
# Only the fuzz targets and what they link: a module no fuzzer needs does not
# have to build with clang.
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_fuzzer\): .*/\1/p' | grep -v '^cmake_' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-19/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-19/bin/llvm-symbolizer
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for name in "${targets[@]}"; do
  fuzzer="$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)"
  [ -n "$fuzzer" ] || { echo "$name: not built"; status=1; continue; }
  work="$build/corpus/$name"
  mkdir -p "$work"
  mapfile -t seeds < <(find "$root" -path "$root/build" -prune -o -type d -path "*/fuzz/corpus/$name" -print)
  echo "== $name for ${seconds}s (seeds: ${seeds[*]:-none})"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       "$work" "${seeds[@]}"; then
    echo "$name: failed (crash input above)"
    status=1
  fi
done
exit $status
