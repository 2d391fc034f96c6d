#!/usr/bin/env bash
# run-target.sh TARGET SEEDS WORKDIR SECONDS [libFuzzer options...]
# Runs one fuzz target for SECONDS over its checked-in seeds and the corpus it
# grows in WORKDIR/corpus (the seed directory is only read).  A mismatch with
# the reference, a sanitizer report, a fault at a guard page, a leak or a hang
# fails the run; the input behind it is left as WORKDIR/crash-* (or leak-*,
# timeout-*), to replay with `TARGET FILE`.
set -euo pipefail
target=$1 seeds=$2 work=$3 secs=$4
shift 4
mkdir -p "$work/corpus"
log=$work/log
status=0
"$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "$(basename "$target"): failed (status $status); input saved under $work/" >&2
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
echo "$(basename "$target"): ${runs:-?} executions in ${secs} s, ${cov:-cov: ?}, corpus $(ls "$work/corpus" | wc -l) inputs" |
  tee "$work/summary"
