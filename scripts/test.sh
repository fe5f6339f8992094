#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native (CTest),
# front end (Vitest) and end-to-end against the real program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build"
"$ROOT/scripts/setup.sh" "$BUILD"
export TERVOX_BUILD="$BUILD"
# A keyring of this run's own: other sessions on the machine (a bench, another
# test run) would otherwise read and write the same stored credentials.
if [ -z "${TERVOX_KEYRING_DIR:-}" ]; then
  TERVOX_KEYRING_DIR="$(mktemp -d /tmp/tervox-keyring-XXXXXX)"
  export TERVOX_KEYRING_DIR
fi
exec "$ROOT/scripts/desktop-session.sh" "$ROOT/scripts/run-tests.sh"
