#!/usr/bin/env bash
# install-deps.sh [--windows]
# Installs the Debian 12 packages the build and the tests need, if missing
# (libclang-rt-14-dev: clang's libFuzzer and sanitizer runtimes).
# With --windows also those of the Windows cross build: the MinGW-w64
# compilers with the posix thread model (GoogleTest needs std::mutex), wine64
# to run the tests, and GoogleTest's sources, which the cross build compiles.
set -euo pipefail
pkgs=(cmake make g++ clang libclang-rt-14-dev binutils libgtest-dev libgmock-dev libbenchmark-dev libdeflate-dev
      pkgconf python3-pytest python3-numpy python3-venv python3-pip python3-setuptools python3-wheel time)
if [ "${1:-}" = --windows ]; then
  pkgs+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq -o DPkg::Lock::Timeout=600
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
