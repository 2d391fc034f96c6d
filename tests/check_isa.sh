#!/usr/bin/env bash
# check_isa.sh MODULE TIER:OBJECT...
# Each tier unit uses only the instructions its processors have, and no tier
# can hand code to another:
#   - no EVEX-encoded instruction (zmm, opmask registers, ternary logic,
#     xmm16-31/ymm16-31, embedded broadcast) outside the *_avx512 tiers;
#   - pclmul_sse41 has no VEX encoding either (its processors may lack AVX);
#   - the *_avx512 tiers fold with VPTERNLOGQ (their flags took effect);
#   - every global or weak function a tier object defines lies in its own
#     namespace vek::tier_<name>, so the linker cannot keep one tier's copy of
#     an inline function and call it from another's code (shared constant
#     data, such as the built-in records, is the same bytes everywhere);
#   - the module holds exactly the EVEX instructions of the *_avx512 objects.
set -euo pipefail
so=$1; shift
fail=0
evex='zmm|%k[0-7]|vpternlog|[xy]mm(1[6-9]|2[0-9]|3[01])|\{1to'
count_evex() { grep -E -c "$evex" <<<"$1" || true; }

# Disassembled into variables: "objdump | grep -q" under pipefail fails
# whenever grep stops reading before objdump has written everything.
evex_in_tiers=0
for arg in "$@"; do
  tier=${arg%%:*} obj=${arg#*:}
  dis=$(objdump -d --no-show-raw-insn "$obj")
  n=$(count_evex "$dis")
  case "$tier" in
    *_avx512)
      evex_in_tiers=$((evex_in_tiers + n))
      grep -q vpternlogq <<<"$dis" || { echo "$tier: no vpternlogq"; fail=1; } ;;
    *)
      if [ "$n" != 0 ]; then
        echo "$tier holds EVEX instructions:"; grep -E "$evex" <<<"$dis" | head; fail=1
      fi ;;
  esac
  if [ "$tier" = pclmul_sse41 ]; then
    vex=$(awk -F'\t' 'NF >= 2 && $2 ~ /^v[a-z]/' <<<"$dis" | head)
    [ -z "$vex" ] || { echo "$tier holds VEX instructions:"; echo "$vex"; fail=1; }
  fi
  foreign=$(nm -C --defined-only "$obj" | awk '$2 ~ /^[TW]$/ { $1 = ""; $2 = ""; print }' |
            grep -v "^ *vek::tier_${tier}::" || true)
  [ -z "$foreign" ] || { echo "$tier defines symbols outside vek::tier_${tier}:"; echo "$foreign"; fail=1; }
done

in_module=$(count_evex "$(objdump -d --no-show-raw-insn "$so")")
if [ "$in_module" != "$evex_in_tiers" ]; then
  echo "the module holds $in_module EVEX instructions, the AVX-512 tiers $evex_in_tiers"; fail=1
fi
[ $fail = 0 ] && echo "instruction sets separated: $# tiers, $evex_in_tiers EVEX instructions, all in the AVX-512 tiers"
exit $fail
