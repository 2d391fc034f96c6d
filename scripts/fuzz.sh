#!/usr/bin/env bash
# fuzz.sh [SECONDS [TARGET...]]
# Runs the libFuzzer targets of tests/fuzz by hand, longer than the test
# command does: SECONDS each (default 600), every target unless some are named
# (fuzz_fixed_8u fuzz_fixed_1u fuzz_generic_8u fuzz_gen_optpoly).  Inputs up to
# FUZZ_MAX_LEN bytes (default 65536); FUZZ_FORK=N runs N workers per target.
# The corpus each target grows stays in build/fuzz/runs/TARGET/corpus for the
# next run; a failing input is left beside it as crash-* (replay it with
# `build/fuzz/TARGET FILE`), and the script stops with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_fixed_8u fuzz_fixed_1u fuzz_generic_8u fuzz_gen_optpoly)
bash scripts/install-deps.sh
cmake -S tests/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}"
extra=(-max_len="${FUZZ_MAX_LEN:-65536}")
[ -z "${FUZZ_FORK:-}" ] || extra+=(-fork="$FUZZ_FORK")
for t in "${targets[@]}"; do
  tests/fuzz/run-target.sh "build/fuzz/$t" "tests/fuzz/seeds/$t" "build/fuzz/runs/$t" "$secs" "${extra[@]}"
done
