#!/usr/bin/env bash
# Cross-builds vekez4.dll, vekcore.dll and the tests for Windows x64 with
# MinGW-w64 and runs them with CTest, the Windows programs under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh --windows
jobs=$(nproc)

runner=${VEK_WINE_RUN:-$root/tools/wine/wine-run}
[ -x "$runner" ] || { echo "error: no wine runner at $runner (set VEK_WINE_RUN)" >&2; exit 1; }

build=build/windows
start=$SECONDS
echo "=== windows (MinGW-w64 cross build, tests under wine)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" -DVEK_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
built=$SECONDS
ctest --test-dir "$build" -j "$jobs" --output-on-failure --output-junit ctest-results.xml
echo "windows: build $((built - start)) s, tests $((SECONDS - built)) s"
