#!/bin/sh
# Builds the clipboard fuzz targets with clang's libFuzzer and AddressSanitizer
# and runs each for a few seconds. Usage: run.sh [build folder] [seconds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$here/../../.." && pwd)
out=${1:-/tmp/clipboard-fuzz}
seconds=${2:-10}
cxx=${CXX:-clang++}
case "$cxx" in *clang*) ;; *) cxx=clang++ ;; esac
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$native"
lib="$native/plugins/clipboard/formats.cpp $native/plugins/clipboard/image.cpp $native/shell/core/siphash.cpp $native/shell/core/file_uri.cpp $native/shell/core/utf8.cpp $native/plugins/clipboard/large_buffer.cpp"
status=0
for target in html_header file_list bitmap; do
  "$cxx" $flags "$here/${target}_fuzz.cpp" $lib -lpng -lz -ldeflate -lpthread -o "$out/${target}_fuzz"
  mkdir -p "$out/${target}_corpus"
  cp "$here/seeds/$target"/* "$out/${target}_corpus/" 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$out/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -print_final_stats=0 -artifact_prefix="$out/${target}-" "$out/${target}_corpus" >"$out/${target}.log" 2>&1; then
    echo "fuzz target $target failed; see $out/${target}.log"
    tail -30 "$out/${target}.log"
    status=1
  fi
done
exit $status
