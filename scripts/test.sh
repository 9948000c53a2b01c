#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs them all, then runs the fuzz targets within
# their time budget (scripts/fuzz.sh). Ends with the seconds of each phase.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRUME_TEST_BUILD_DIR:-$root/build/asan}"
jobs="${BRUME_JOBS:-$(nproc)}"

phases=()
phase_start=$SECONDS
current=""
begin() {
  current="$1"
  phase_start=$SECONDS
}
end() {
  phases+=("$(printf 'phase %-9s %5d s' "$current" $((SECONDS - phase_start)))")
  current=""
}
summary() {
  local code=$?
  [ -z "$current" ] || { end; phases[-1]+="  (failed)"; }
  echo
  printf '%s\n' "${phases[@]}"
  printf 'phase %-9s %5d s\n' total "$SECONDS"
  # The test count last, in the form CI reads.
  local counts
  counts="$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$build/ctest.log" 2>/dev/null | tail -n 1)"
  if [ -n "$counts" ]; then
    set -- $counts
    echo "ctest: $(($2 - $1)) passed, $1 failed"
  fi
  exit $code
}
rm -f "$build/ctest.log"
trap summary EXIT

begin install
"$root/scripts/install-deps.sh"
end

begin configure
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DBRUME_SANITIZE=ON -DBRUME_TESTS=ON -DBRUME_BENCHMARKS=ON
end

begin build
cmake --build "$build" -j "$jobs"
end

begin test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 | tee "$build/ctest.log"
end

begin fuzz
"$root/scripts/fuzz.sh"
end
