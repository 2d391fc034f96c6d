#!/usr/bin/env bash
# check_library.sh LIBVEKANY HEADER
# The companion exports exactly the functions its header declares and its
# version script lists, has its own SONAME, and needs nothing but the C
# library (no vekcore: it asks no feature question; no C++ runtime) outside
# the sanitizer builds.
set -euo pipefail
so=$1 header=$2
fail=0
export LC_ALL=C

want=$(grep -oE '\bveka[A-Za-z0-9_]+\s*\(' "$header" | tr -d '( ' | sort -u)
have=$(nm -D --defined-only "$so" | awk '$2 ~ /^[TtWwDdBbRr]$/ {print $3}' | sed 's/@.*//' | sort -u)
[ "$(grep -c . <<<"$want")" -eq 14 ] || { echo "the header declares $(grep -c . <<<"$want") functions, not 14"; fail=1; }
if [ "$have" != "$want" ]; then
  echo "exported symbols differ from the header's functions:"
  diff <(echo "$want") <(echo "$have") || true
  fail=1
fi

soname=$(objdump -p "$so" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libvekany.so.2026" ] || { echo "SONAME is '$soname'"; fail=1; }

needed=$(objdump -p "$so" | awk '$1 == "NEEDED" {print $2}' | grep -vE '^(libc\.so\.6|ld-linux-x86-64\.so\.2)$' |
  grep -vE '^lib(asan|ubsan|tsan|stdc\+\+|m|gcc_s)\.so' || true)
if [ -n "$needed" ]; then
  echo "needs libraries beyond the C library: $needed"
  fail=1
fi
if objdump -p "$so" | awk '$1 == "NEEDED" {print $2}' | grep -qE '^lib(asan|tsan)'; then
  : # a sanitizer build links the runtimes it needs
elif objdump -p "$so" | awk '$1 == "NEEDED" {print $2}' | grep -qE '^lib(stdc\+\+|gcc_s)'; then
  echo "needs the C++ runtime"
  fail=1
fi
[ $fail -eq 0 ] && echo "vekany: $(grep -c . <<<"$have") exports, SONAME $soname, only the C library needed"
exit $fail
