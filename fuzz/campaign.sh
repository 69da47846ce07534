#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long fuzzing campaign: each target in turn, one process at a time, until
# it has run RUNS inputs (default 5 million) or MAX_SECONDS have passed, with
# the limits no input may break: 512 MB of memory and 1 s per input, with
# inputs of up to MAX_LEN bytes (default 1 MiB).
#
#   fuzz/campaign.sh [TARGET...]        default: every target
#   BUILD=build-fuzz WORK=/tmp/korvel-campaign RUNS=5000000 MAX_SECONDS=0 MAX_LEN=1048576 \
#   fuzz/campaign.sh ym score
#
# Corpora grow in WORK/corpus/TARGET, findings land in WORK/findings/TARGET,
# each target's log is WORK/TARGET.log, and WORK/summary.tsv gets one line
# per target: target, executions, edges covered (cov), exit code.
# BUILD must be a configured fuzz build (see fuzz/README.md); it is built here.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-fuzz}
work=${WORK:-/tmp/korvel-campaign}
runs=${RUNS:-5000000}
max_seconds=${MAX_SECONDS:-0}
# Inputs up to 1 MiB: past every limit a reader checks before it reads.
max_len=${MAX_LEN:-1048576}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ym ymk pls m3u score instrument bank ini ay)

cmake --build "$build" --target korvel_fuzz_all -j"$(nproc)" >/dev/null || exit 1
mkdir -p "$work"
rm -rf "$work/seeds"
bash "$root/fuzz/seeds.sh" "$build" "$work/seeds" >/dev/null
# A small quarantine keeps memory hot; the sanitizers stay as they are.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=10}

status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$work/findings/$t" "$work/run-$t"
  (
    cd "$work/run-$t" || exit 1
    "$build/fuzz/fuzz_$t" -jobs=1 -workers=1 -runs="$runs" -max_total_time="$max_seconds" \
      -rss_limit_mb=512 -timeout=1 -max_len="$max_len" -print_final_stats=1 \
      -dict="$root/fuzz/dict/$t.dict" -artifact_prefix="$work/findings/$t/" \
      "$work/corpus/$t" "$work/seeds/$t"
  ) > "$work/$t.log" 2>&1
  rc=$?
  job_log="$work/run-$t/fuzz-0.log"
  [ -f "$job_log" ] && cat "$job_log" >> "$work/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | tail -1 | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$work/$t.log" | tail -1 | grep -o '[0-9]*$')
  printf '%s\t%s\t%s\t%s\n' "$t" "${execs:-?}" "${cov:-?}" "$rc" >> "$work/summary.tsv"
  echo "$t: executions ${execs:-?}, cov ${cov:-?}, exit $rc"
  if [ -n "$(ls -A "$work/findings/$t")" ]; then
    echo "$t: findings in $work/findings/$t"
    status=1
  fi
done
exit $status
