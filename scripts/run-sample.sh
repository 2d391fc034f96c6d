#!/usr/bin/env bash
# Builds the library and the vekcrc tool, then prints the CRCs of the sample.
# The build has its own directory, so it never reconfigures a test build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DVEK_TESTS=OFF -DVEK_BENCH=OFF >/dev/null
cmake --build build/sample -j "$(nproc)" --target vekcrc vekez4batch
build/sample/vekcrc samples/check.txt
