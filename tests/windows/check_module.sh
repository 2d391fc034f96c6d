#!/usr/bin/env bash
# check_module.sh OBJDUMP VEKEZ4.DLL VEKCORE.DLL VEKEZ4.DEF
# Read on the host from the PE headers: vekez4.dll exports exactly the names of
# the module-definition file with their ordinals and nothing by ordinal alone,
# imports ownGetFeature from vekcore.dll and otherwise only kernel32 and the
# system's C runtime, has its own DllMain as loader entry and a version
# resource; vekcore.dll exports ownGetFeature only.
set -euo pipefail
objdump=$1 dll=$2 core=$3 def=$4
windres=${objdump%objdump}windres
fail=0

# "name ordinal" lines, sorted.
want=$(awk '$2 ~ /^@[0-9]+$/ {print $1, substr($2, 2)}' "$def" | sort)

exports() {  # exports DLL: "name ordinal" from the export table
  "$objdump" -p "$1" | awk '
    /^Ordinal Base/ { base = $3 }
    /^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
    table && /^\t\[ *[0-9]+\] / { gsub(/[\[\]]/, " "); print $2, $1 + base; next }
    table { table = 0 }' | sort
}
eat_size() {  # number of slots in the export address table
  local hex
  hex=$("$objdump" -p "$1" | awk '!n && /Export Address Table[ \t]+[0-9a-f]+$/ {n = $NF} END {print n}')
  echo $((16#${hex:-0}))
}
imports() {  # imports DLL: "dll" lines, and "dll symbol" lines
  "$objdump" -p "$1" | awk '
    /^\tDLL Name: / { dll = $3; print dll; next }
    dll && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }'
}

have=$(exports "$dll")
if [ "$want" != "$have" ]; then
  echo "exports (name ordinal) differ from $def:"
  diff <(echo "$want") <(echo "$have") || true
  fail=1
fi
slots=$(eat_size "$dll")
count=$(echo "$want" | wc -l)
[ "$slots" = "$count" ] || { echo "export address table has $slots slots, want $count (no ordinal without a name)"; fail=1; }
name=$("$objdump" -p "$dll" | awk '!n && $1 == "Name" && NF == 3 {n = $3} END {print n}')
[ "$name" = "vekez4.dll" ] || { echo "export table names the module '$name'"; fail=1; }

# Imports: ownGetFeature from vekcore.dll; beyond it only kernel32 and the
# system's C runtime (no MinGW runtime, no C++ runtime, no winpthread).
system_dll='^(KERNEL32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
check_imports() {  # check_imports DLL ALLOWED-OWN-IMPORTS
  local lib=$1 own=$2 line dlls
  dlls=$(imports "$lib" | awk 'NF == 1' | sort -u)
  for d in $dlls; do
    if [ "$d" = vekcore.dll ] && [ -n "$own" ]; then continue; fi
    echo "$d" | grep -Eiq "$system_dll" || { echo "$(basename "$lib") imports $d"; fail=1; }
  done
  if [ -n "$own" ]; then
    line=$(imports "$lib" | awk '$1 == "vekcore.dll" && NF == 2 {print $2}' | sort -u | tr '\n' ' ')
    [ "$line" = "$own " ] || { echo "$(basename "$lib") imports from vekcore.dll: $line"; fail=1; }
  fi
}
check_imports "$dll" ownGetFeature
check_imports "$core" ""

core_have=$(exports "$core" | awk '{print $1}' | tr '\n' ' ')
[ "$core_have" = "ownGetFeature " ] || { echo "vekcore.dll exports: $core_have"; fail=1; }

# The loader entry is ours (extern "C" DllMain of dllmain.cpp), not the
# runtime's default one, which a C++-mangled name would leave in its place.
entry_file=$("$objdump" -t "$dll" | awk '
  /\(scl 103\)/ { file = $NF }
  / DllMain$/ && /\(scl   2\)/ { print file }')
[ "$entry_file" = "dllmain.cpp" ] || { echo "DllMain comes from '$entry_file'"; fail=1; }

# The version resource: numeric versions and the product-version text.
rc=$("$windres" -i "$dll" -O rc)
for want_line in 'FILEVERSION 2026, 0, 0, 1' 'PRODUCTVERSION 2026, 0, 0, 1' \
                 'VALUE "ProductVersion", "2026.0.0 (r0xa7ad6ebc)"'; do
  echo "$rc" | grep -qF "$want_line" || { echo "version resource lacks: $want_line"; fail=1; }
done

[ $fail = 0 ] && echo "windows module surface ok: $count exports"
exit $fail
