#!/usr/bin/env bash
# Client and server must build the same world whatever the build: the Debug build with sanitizers
# and the Release build must print the same world digests (props, spawn plan, collision heights,
# data files). Usage: setup/compare_world.sh TEST_DIR RELEASE_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
debug_out=$("$1/tools/zerav-sim" mundo)
release_out=$("$2/tools/zerav-sim" mundo)
if [ "$debug_out" != "$release_out" ]; then
  echo "el mundo difiere entre Debug y Release:"
  diff <(echo "$debug_out") <(echo "$release_out") || true
  exit 1
fi
echo "mundo idéntico en Debug y Release"
