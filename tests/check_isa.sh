#!/usr/bin/env bash
# check_isa.sh BASELINE.o AVX512.o LIBVEKEZ4
# No EVEX-encoded instruction (zmm, opmask registers, ternary logic, or any
# xmm16-31/ymm16-31) in the baseline build; the AVX-512 build folds with
# VPTERNLOGQ; in the linked module every function that uses EVEX belongs to an
# AVX-512 build's namespace.
set -euo pipefail
base=$1 avx=$2 so=$3
fail=0
evex='zmm|%k[0-7]|vpternlog|[xy]mm(1[6-9]|2[0-9]|3[01])|\{1to'

# Disassembled once into variables: "objdump | grep -q" under pipefail fails
# whenever grep stops reading before objdump has written everything.
base_dis=$(objdump -d --no-show-raw-insn "$base")
avx_dis=$(objdump -d --no-show-raw-insn "$avx")
if grep -E -q "$evex" <<<"$base_dis"; then
  echo "baseline build contains EVEX instructions:"
  grep -E "$evex" <<<"$base_dis" | head || true
  fail=1
fi
if ! grep -q vpternlogq <<<"$avx_dis"; then
  echo "AVX-512 build does not use vpternlogq"; fail=1
fi

# Per function of the module: which functions hold EVEX instructions?
offenders=$(objdump -d -C --no-show-raw-insn "$so" | awk -v re="$evex" '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
  $0 ~ re { if (fn !~ /isa_avx512/) print fn }' | sort -u)
if [ -n "$offenders" ]; then
  echo "EVEX instructions outside the AVX-512 builds:"; echo "$offenders"; fail=1
fi
[ $fail = 0 ] && echo "instruction sets separated"
exit $fail
