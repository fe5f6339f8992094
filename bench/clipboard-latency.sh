#!/usr/bin/env bash
# Copy→row and copy→card latency (text and a 4K image) and Alt+V panel-toggle
# latency of the real program, median and 95th percentile over COPIES copies
# (default 100). Needs xclip, xdotool, sqlite3, ImageMagick's convert and a
# test build (TERVOX_BUILD, default build/). Prints a table.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/../scripts/desktop-session.sh" node "$here/clipboard-latency.mjs"
