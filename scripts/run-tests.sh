#!/usr/bin/env bash
# Every test suite, inside a desktop session (see desktop-session.sh).
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TERVOX_BUILD:-$ROOT/build}"
status=0

echo "== native tests"
# Serial: the display and its clipboard are shared by the X11 tests.
(cd "$BUILD" && ctest --output-on-failure --timeout 300) || status=1

echo "== front-end types"
(cd "$ROOT/web" && npx tsc --noEmit) || status=1

echo "== front-end tests"
(cd "$ROOT/web" && npx vitest run --reporter=dot) || status=1

echo "== end-to-end tests"
(cd "$ROOT" && TERVOX_BUILD="$BUILD" node --test --test-concurrency=1 tests/e2e/) || status=1

exit $status
