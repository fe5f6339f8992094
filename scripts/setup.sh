#!/usr/bin/env bash
# Installs what is missing (Debian packages, front-end packages) and builds.
# Usage: scripts/setup.sh [--run | --bench] [build-dir]
#   (default)  what building and testing need; builds the tests too
#   --run      only what building and running need (deps/build.txt); no tests
#   --bench    the tests' needs and the bench's peer and timers as well
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
lists=(build test)
testing=ON
case "${1:-}" in
  --run) lists=(build); testing=OFF; shift ;;
  --bench) lists=(build test bench); shift ;;
esac
BUILD="${1:-$ROOT/build}"

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

packages=$(for l in "${lists[@]}"; do cat "$ROOT/deps/$l.txt"; done | sed 's/#.*//' | awk 'NF' | sort -u)
# Node.js may come from elsewhere than Debian; take Debian's only when missing.
if command -v node >/dev/null && command -v npm >/dev/null; then
  packages=$(printf '%s\n' $packages | grep -vx -e nodejs -e npm || true)
fi
missing=()
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
