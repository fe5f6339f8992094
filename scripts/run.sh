#!/usr/bin/env bash
# Installs what is missing, builds and starts Tervox AI Studio.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh" --run "$ROOT/build"
exec "$ROOT/scripts/desktop-session.sh" "$ROOT/build/bin/TervoxAIStudio" "$@"
