#!/usr/bin/env bash
# Installs the Debian 12 packages the Windows cross build and its tests need,
# if missing: the MinGW-w64 compilers with the posix thread model (GoogleTest
# needs std::mutex), wine64 to run the tests, and GoogleTest's sources, which
# the cross build compiles itself.
set -euo pipefail
pkgs=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
