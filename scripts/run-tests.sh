#!/usr/bin/env bash
# Every test suite, inside a desktop session (see desktop-session.sh).
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TERVOX_BUILD:-$ROOT/build}"
status=0

jobs="$(nproc)"

echo "== native tests"
# In parallel: the tests that share the display or its clipboard hold a RESOURCE_LOCK.
(cd "$BUILD" && ctest --output-on-failure --timeout 300 -j"$jobs" -LE fuzz) || status=1

echo "== fuzzing"
# Each target for its set time (CLIPBOARD_FUZZ_SECONDS), all at once.
(cd "$BUILD" && ctest --output-on-failure -j"$jobs" -L fuzz) || status=1

echo "== front-end types"
(cd "$ROOT/web" && npx tsc --noEmit) || status=1

echo "== front-end tests"
(cd "$ROOT/web" && npx vitest run --reporter=dot) || status=1

echo "== end-to-end tests"
(cd "$ROOT" && TERVOX_BUILD="$BUILD" node --test --test-concurrency=1 tests/e2e/) || status=1

exit $status
