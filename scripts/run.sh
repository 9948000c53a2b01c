#!/usr/bin/env bash
# Installs what is missing, builds the optimised player and runs it on the
# bundled sample data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="${BRUME_RUN_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBRUME_TESTS=OFF -DBRUME_BENCHMARKS=OFF
if ! cmake --build "$build" --target help | grep -q '^player:'; then
  echo "The player executable is not built yet; only the engine libraries and their tests exist."
  cmake --build "$build"
  exit 0
fi
cmake --build "$build" --target player
exec "$build/player" "$@"
