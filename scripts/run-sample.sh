#!/usr/bin/env bash
# Builds the library and the vekcrc tool, then prints the CRCs of the sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/gcc -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/gcc -j "$(nproc)" --target vekcrc
build/gcc/vekcrc samples/check.txt
