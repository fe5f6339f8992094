#!/usr/bin/env bash
# Runs the whole clipboard bench and prints its table.
# Usage: bench/run.sh [--quick] [--no-peer]
#   TERVOX_BUILD=<dir>  build folder (default build-bench; built when the program is missing)
#   TERVOX_BENCH_JSON=<file>  also write the raw figures as JSON
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export TERVOX_BUILD="${TERVOX_BUILD:-$ROOT/build-bench}"

pids=()
cleanup() { for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
trap 'exit 130' INT TERM

# The tools the bench drives; CopyQ is the peer it measures against.
missing=()
for p in $(sed 's/#.*//' "$ROOT/deps/apt-bench.txt"); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}" >&2
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x "$TERVOX_BUILD/bin/TervoxAIStudio-test" ]; then
  cmake -S "$ROOT" -B "$TERVOX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$TERVOX_BUILD" -j"$(nproc)" --target TervoxAIStudio TervoxAIStudio-test >/dev/null
fi

# Always a virtual display of our own, never the user's desktop; its own process group.
set -m
env -u DISPLAY timeout --kill-after=30 50m "$ROOT/scripts/desktop-session.sh" node "$ROOT/bench/bench.mjs" "$@" &
pids+=($!)
wait $!
