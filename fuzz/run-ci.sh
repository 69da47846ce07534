#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: builds the fuzz targets with clang in their own build folder and runs
# each briefly (SECONDS_EACH, default 20) on its seeds. Fails on any finding.
#   fuzz/run-ci.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-fuzz-ci}
seconds=${SECONDS_EACH:-20}
work=$(mktemp -d /tmp/korvel-fuzz-ci.XXXXXX)
trap 'rm -rf "$work"' EXIT

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz: installing clang-14"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev llvm-14
fi
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEL_FUZZ=ON -DKORVEL_GUI=OFF -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target korvel_fuzz_all -j"$(nproc)" >/dev/null
bash "$root/fuzz/seeds.sh" "$build" "$work/seeds"
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
# clang-14's own symbolizer (llvm-14), which is not on PATH on a new machine: without it
# a finding's stack has no function names.
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}

passed=0
failed=0
for t in ym ymk pls m3u score instrument bank ini m68k sndh ay lha; do
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=1 -max_len=1048576 \
       -dict="$root/fuzz/dict/$t.dict" -artifact_prefix="$work/findings/$t/" \
       "$work/corpus/$t" "$work/seeds/$t" > "$work/$t.log" 2>&1; then
    echo "fuzz_$t: $(grep -E 'DONE' "$work/$t.log" | tail -1)"
    passed=$((passed + 1))
  else
    echo "fuzz_$t: FINDING"
    tail -n 40 "$work/$t.log"
    for f in "$work/findings/$t"/*; do
      [ -f "$f" ] && { echo "input ($f):"; od -A d -t x1 "$f" | head -n 20; }
    done
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
