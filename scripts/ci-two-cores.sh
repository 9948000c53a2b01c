#!/usr/bin/env bash
# Reproduces CI's run on a two-core machine: a fresh clone of the committed
# HEAD in a temporary folder, `.ci/run` pinned to two processors (taskset) so
# that every phase runs two jobs at a time, as CI=true. CI must stay well under
# 30 minutes this way; the phase lines at the end show where the time goes.
#
#   bash scripts/ci-two-cores.sh [--no-ccache] [--cores 0,1] [--keep]
#   (--cores 0-7 runs it on eight processors instead)
#
# --no-ccache compiles everything (a machine seeing the sources for the first
# time); --keep leaves the clone for a look at build/ afterwards. A failed run
# always leaves it, with the fuzzers' reproducers under build/fuzz/artifacts.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores="0,1"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-ccache) export CCACHE_DISABLE=1 ;;
    --cores) cores="$2"; shift ;;
    --keep) keep=1 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

clone="$(mktemp -d "${TMPDIR:-/tmp}/brume-ci.XXXXXX")"
cleanup() {
  local code=$?
  if [ "$keep" -eq 0 ] && [ "$code" -eq 0 ]; then
    rm -rf "$clone"
  else
    echo "clone kept: $clone/brume"
  fi
}
trap cleanup EXIT
git clone -q "$root" "$clone/brume"
echo "clone: $clone/brume at $(git -C "$clone/brume" rev-parse --short HEAD), cores $cores"
cd "$clone/brume"
# nproc inside sees only the pinned processors, so every -j follows.
CI=true taskset -c "$cores" bash .ci/run </dev/null
