#!/usr/bin/env bash
# Installs what is missing, builds the optimised player and runs it on the
# bundled sample data (SampleData/, or the bundle folder named by
# BRUME_BUNDLE_PATH). Arguments are passed on as launch arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="${BRUME_RUN_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBRUME_TESTS=OFF -DBRUME_BENCHMARKS=OFF
cmake --build "$build" --target player
export BRUME_BUNDLE_PATH="${BRUME_BUNDLE_PATH:-$root/SampleData}"
exec "$build/player" "$@"
