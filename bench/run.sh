#!/usr/bin/env bash
# Runs the whole clipboard bench and prints its table.
# Usage: bench/run.sh [--quick] [--only=parts]
#   TERVOX_BUILD=<dir>  build folder (default build-bench, brought up to date first)
#   TERVOX_BENCH_JSON=<file>  also write the raw figures as JSON
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export TERVOX_BUILD="${TERVOX_BUILD:-$ROOT/build-bench}"

pids=()
cleanup() { for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
trap 'exit 130' INT TERM

# The tools the bench drives and an up-to-date build.
"$ROOT/scripts/setup.sh" --bench "$TERVOX_BUILD" >/dev/null

# Always a virtual display of our own, never the user's desktop; its own process group.
set -m
env -u DISPLAY timeout --kill-after=30 50m "$ROOT/scripts/desktop-session.sh" node "$ROOT/bench/bench.mjs" "$@" &
pids+=($!)
wait $!
