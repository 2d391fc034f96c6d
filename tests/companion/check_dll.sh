#!/usr/bin/env bash
# check_dll.sh OBJDUMP VEKANY.DLL VEKANY.DEF
# The DLL exports exactly the module-definition file's names at its ordinals
# and imports only from the system's C runtime and kernel32.
set -euo pipefail
objdump=$1 dll=$2 def=$3
fail=0
export LC_ALL=C
want=$(awk '/^ +veka/ {sub("@", "", $2); print $2, $1}' "$def" | sort)
have=$("$objdump" -p "$dll" | awk '/^\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^\t\[/ {gsub(/[\[\]]/, "", $1); print $1 + 1, $2} t && /^$/ {t=0}' | sort)
if [ "$want" != "$have" ]; then
  echo "exports (ordinal name) differ from $def:"
  diff <(echo "$want") <(echo "$have") || true
  fail=1
fi
imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ {print tolower($3)}' | sort -u |
  grep -vE '^(kernel32\.dll|msvcrt\.dll|api-ms-win-crt-.*\.dll|ucrtbase\.dll)$' || true)
[ -z "$imports" ] || { echo "imports beyond the system's C runtime and kernel32: $imports"; fail=1; }
exit $fail
