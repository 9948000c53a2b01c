#!/usr/bin/env bash
# The player as a process. "run BUNDLE": it runs frames until SIGTERM, then
# prints the lifecycle lines in order and exits 0. "missing BUNDLE": without
# "globalgamemanagers" it prints its message and exits 1.
set -u
player="$1"
mode="$2"
bundle="$3"
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
export BRUME_BUNDLE_PATH="$bundle"
# The graphics driver's start-up allocations outlive the engine's memory
# manager and would be reported at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if [ "$mode" = missing ]; then
  "$player" >"$out" 2>&1
  status=$?
  cat "$out"
  [ "$status" -eq 1 ] || { echo "expected exit status 1, got $status"; exit 1; }
  grep -q "No GlobalGameManagers file was found" "$out" || { echo "no missing-file message"; exit 1; }
  grep -q "^   engine intialization failed$" "$out" || { echo "no failure line"; exit 1; }
  exit 0
fi

"$player" >"$out" 2>"$err" &
pid=$!
# Wait for the start routine, then let some frames run.
for _ in $(seq 1 200); do
  grep -q "applicationDidBecomeActive" "$out" && break
  sleep 0.1
done
sleep 2
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$out"
# The system log repeats the lines; only what is not a repeat matters here.
grep -v -F -x -f "$out" "$err" || true
[ "$status" -eq 0 ] || { echo "expected exit status 0, got $status"; exit 1; }
lines="$(grep -- '->' "$out" | tr '\n' '|')"
expected="-> applicationDidFinishLaunching()|-> applicationDidBecomeActive()|-> applicationWillTerminate()|"
[ "$lines" = "$expected" ] || { echo "lifecycle lines: $lines"; exit 1; }
exit 0
