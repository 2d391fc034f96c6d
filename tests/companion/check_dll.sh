#!/usr/bin/env bash
# check_dll.sh OBJDUMP VEKANY.DLL VEKANY.DEF
# The DLL exports exactly the module-definition file's names at its ordinals
# and imports only from the system's C runtime and kernel32.
set -euo pipefail
objdump=$1 dll=$2 def=$3
fail=0
export LC_ALL=C
# "name ordinal" lines, sorted: the .def file's, and the export table's (an
# entry's index there plus the ordinal base).
want=$(awk '$2 ~ /^@[0-9]+$/ {print $1, substr($2, 2)}' "$def" | sort)
have=$("$objdump" -p "$dll" | awk '
  /^Ordinal Base/ { base = $3 }
  /^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
  table && /^\t\[ *[0-9]+\] / { gsub(/[\[\]]/, " "); print $2, $1 + base; next }
  table { table = 0 }' | sort)
if [ "$want" != "$have" ]; then
  echo "exports (name ordinal) differ from $def:"
  diff <(echo "$want") <(echo "$have") || true
  fail=1
fi
imports=$("$objdump" -p "$dll" | awk '/DLL Name:/ {print tolower($3)}' | sort -u |
  grep -vE '^(kernel32\.dll|msvcrt\.dll|api-ms-win-crt-.*\.dll|ucrtbase\.dll)$' || true)
[ -z "$imports" ] || { echo "imports beyond the system's C runtime and kernel32: $imports"; fail=1; }
exit $fail
