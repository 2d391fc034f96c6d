#!/usr/bin/env bash
# Builds and runs every test: g++ (with the AVX-512 build under emulation),
# clang, g++ with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets for a bounded time, and the Windows cross build under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
jobs=$(nproc)

runner="$root/../shared/tools/avx512/run-avx512"
emu=()
if [ -x "$runner" ]; then
  emu=(-DVEK_AVX512_RUNNER="$runner")
elif [ "${CI:-}" = true ]; then
  echo "error: the AVX-512 emulator ($runner) is missing" >&2; exit 1
else
  echo "warning: no AVX-512 emulator at $runner; the AVX-512 build runs only if this processor has it" >&2
fi

run() {  # run NAME CMAKE-ARGS...
  local name=$1; shift
  echo "=== $name"
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  ctest --test-dir "build/$name" -j "$jobs" --output-on-failure
}

run gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc "${emu[@]}"
run clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DVEK_BENCH=OFF
run sanitize -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DVEK_SANITIZE=ON -DVEK_BENCH=OFF
echo "=== fuzz (clang: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, ${VEK_FUZZ_SECONDS:-20} s a target)"
cmake -S tests/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVEK_FUZZ_SECONDS="${VEK_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz -j "$jobs" --output-on-failure
cat build/fuzz/runs/*/summary
bash scripts/test-windows.sh
echo "=== all test builds passed"
