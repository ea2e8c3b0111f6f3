#!/usr/bin/env bash
# Runs every built fuzz target for a set number of seconds each.
set -euo pipefail
dir=${1:-build/fuzz}
secs=${2:-30}
shopt -s nullglob
status=0
for f in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  extra=()
  [ -d "$seeds" ] && extra+=("$seeds")
  echo "fuzz: $name for ${secs}s"
  if ! "$f" -max_total_time="$secs" -print_final_stats=0 "$corpus" "${extra[@]}" >"$dir/$name.log" 2>&1; then
    echo "fuzz: $name found a fault:"; tail -40 "$dir/$name.log"; status=1
  fi
done
exit $status
