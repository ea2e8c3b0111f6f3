#!/usr/bin/env bash
# Lists the tests that the last ctest run in the test build skipped, each with its reason. With
# CI set, a pixel test that skipped (no GL context under the offscreen driver) fails the run:
# otherwise every picture check could silently not run there.
set -euo pipefail
log="${1:-build/test}/Testing/Temporary/LastTest.log"
if [ ! -f "$log" ]; then
  echo "skipped tests: no test log at $log"
  exit 0
fi
# Each test's output follows a "N/M Test: name" line; gtest writes "file:line: Skipped", the
# reason on the next line, then "[  SKIPPED ] name".
list=$(awk '
  /^[0-9]+\/[0-9]+ Test: / {
    name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); sub(/  # GetParam.*/, "", name)
    reason = ""; want = 0; next
  }
  want { reason = $0; want = 0; next }
  /: Skipped$/ { want = 1; next }
  /^\[  SKIPPED \] / && name != "" { print name " -- " (reason == "" ? "no reason given" : reason); name = "" }
' "$log" | sort -u)
if [ -z "$list" ]; then
  echo "skipped tests: none"
  exit 0
fi
echo "skipped tests ($(printf '%s\n' "$list" | wc -l)):"
printf '  %s\n' "$list" | sed 's/^  /  /'
if [ -n "${CI:-}" ] && printf '%s\n' "$list" | grep -q "no GL context"; then
  echo "skipped tests: pixel tests skipped in CI (no GL context); failing the run"
  exit 1
fi
