#!/usr/bin/env bash
# check_module.sh LIBVEKEZ4 LIBVEKCORE HEADER [sanitized]
# The module exports exactly the expected functions, the public header declares
# exactly those, the module has a SONAME, it needs libvekcore and at most the C
# library, and it imports nothing but ownGetFeature and the C library's
# symbols: no C++ runtime (libstdc++, libgcc_s, libm), so a C program or a
# Python ctypes user loads none with it.  "sanitized": a sanitizer build, whose
# runtimes bring their own libraries and symbols.
set -euo pipefail
so=$1 core=$2 header=$3 mode=${4:-}
fail=0

export LC_ALL=C

# The exports, by name: the module must export exactly these, and the header
# must declare exactly these.
expected=$(sort -u <<'EOF'
vekeGetLibVersion
veksCRC16_1u
veksCRC16_8u
veksCRC24a_1u
veksCRC24a_8u
veksCRC24b_1u
veksCRC24b_8u
veksCRC24c_1u
veksCRC24c_8u
veksCRC_8u
veksGenCRCOptPoly_8u
EOF
)

want=$(grep -oE '\b(veke|veks)[A-Za-z0-9_]+\s*\(' "$header" | tr -d '( ' | sort -u)
have=$(nm -D --defined-only "$so" | awk '$2 ~ /^[TtWwDdBbRr]$/ {print $3}' | sed 's/@.*//' | sort -u)
if [ "$want" != "$expected" ]; then
  echo "the header's functions differ from the expected exports:"
  diff <(echo "$expected") <(echo "$want") || true
  fail=1
fi
if [ "$have" != "$expected" ]; then
  echo "exported symbols differ from the expected exports:"
  diff <(echo "$expected") <(echo "$have") || true
  fail=1
fi

soname=$(objdump -p "$so" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libvekez4.so.2026" ] || { echo "SONAME is '$soname'"; fail=1; }

# Undefined dynamic symbols: ownGetFeature and the C library's (glibc's
# versioned ones, and the weak hooks every shared object's start files refer
# to), plus in a sanitizer build the sanitizer runtimes and the C++ runtime
# they bring.
bad=$(nm -D --undefined-only "$so" | awk '{print $NF}' | while read -r sym; do
  base=${sym%%@*}; ver=${sym#*@}; [ "$ver" = "$sym" ] && ver=""
  case "$base" in ownGetFeature|_ITM_deregisterTMCloneTable|_ITM_registerTMCloneTable|__gmon_start__|__cxa_finalize) continue ;; esac
  case "$ver" in GLIBC_*) continue ;; esac
  if [ "$mode" = sanitized ]; then
    case "$ver" in *GLIBCXX_*|*CXXABI_*|*GCC_*) continue ;; esac
    case "$base" in __asan*|__ubsan*|__sanitizer*|__lsan*|__tsan*) continue ;; esac
  fi
  echo "$sym"
done)
if [ -n "$bad" ]; then
  echo "unexpected imports:"; echo "$bad"; fail=1
fi
needed=$(objdump -p "$so" | awk '$1 == "NEEDED" {print $2}')
echo "$needed" | grep -qx 'libvekcore.so.2026' || { echo "does not link libvekcore: $needed"; fail=1; }
if [ "$mode" != sanitized ]; then
  others=$(grep -vxE 'libvekcore\.so\.2026|libc\.so\.6' <<<"$needed" || true)
  [ -z "$others" ] || { echo "needs more than libvekcore and the C library:"; echo "$others"; fail=1; }
fi

core_have=$(nm -D --defined-only "$core" | awk '$2 ~ /^[TtWw]$/ {print $3}' | sed 's/@.*//' | sort -u)
[ "$core_have" = "ownGetFeature" ] || { echo "vekcore exports: $core_have"; fail=1; }

[ $fail = 0 ] && echo "module surface ok: $(echo "$have" | wc -l) exports"
exit $fail
