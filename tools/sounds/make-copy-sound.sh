#!/usr/bin/env bash
# Makes the copy sound (web/public/assets/copy-BoPYQlNr.mp3): a soft two-tone
# chime synthesised here, MPEG-1 layer III at 192 kbit/s, 48 kHz, joint stereo,
# with an ID3v2.3 tag. Needs python3 and lame; the result is kept in the tree,
# so builds do not need either.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/web/public/assets/copy-BoPYQlNr.mp3"
wav="$(mktemp --suffix=.wav)"
trap 'rm -f "$wav"' EXIT
python3 - "$wav" <<'PY'
import math, struct, sys, wave
rate, length = 48000, 0.22
frames = bytearray()
for i in range(int(rate * length)):
    t = i / rate
    # Two short partials, the second a fifth above and a little later.
    a = math.sin(2 * math.pi * 1320 * t) * math.exp(-t * 28)
    b = math.sin(2 * math.pi * 1980 * t) * math.exp(-max(t - 0.04, 0) * 30) * (t >= 0.04)
    attack = min(t / 0.004, 1.0)
    v = int(max(-1.0, min(1.0, 0.45 * attack * (a + 0.6 * b))) * 32767)
    frames += struct.pack('<hh', v, v)
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
mkdir -p "$(dirname "$out")"
lame --quiet -m j -b 192 --resample 48 --cbr --id3v2-only --tt "Copy" --ta "Tervox AI Studio" "$wav" "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
