#!/usr/bin/env bash
# Installs what is missing (Debian packages, front-end packages) and builds.
# Usage: scripts/setup.sh [build-dir]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

packages=$(cat "$ROOT"/deps/apt-*.txt | sed 's/#.*//' | awk 'NF' | sort -u)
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

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
