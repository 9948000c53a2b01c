#!/usr/bin/env bash
# Installs what is missing, builds the optimised player and the sample bundle
# (SampleData/ plus the data files generated from the engine's classes, in
# the build folder's SampleBundle/) and runs the player on it, or on the
# bundle folder named by BRUME_BUNDLE_PATH. Arguments are passed on as launch
# arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="${BRUME_RUN_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBRUME_TESTS=OFF -DBRUME_BENCHMARKS=OFF
cmake --build "$build" --target player sample_bundle
export BRUME_BUNDLE_PATH="${BRUME_BUNDLE_PATH:-$build/SampleBundle}"
exec "$build/player" "$@"
