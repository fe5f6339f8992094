#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native (CTest),
# front end (Vitest) and end-to-end against the real program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build"
"$ROOT/scripts/setup.sh" "$BUILD"
export TERVOX_BUILD="$BUILD"
exec "$ROOT/scripts/desktop-session.sh" "$ROOT/scripts/run-tests.sh"
