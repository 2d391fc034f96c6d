#!/usr/bin/env bash
# check_isa.sh MODULE TIER:NEEDS:OBJECTS...
# TIER is a tier's name from src/dispatch/tiers.h ("-" for the plain objects),
# NEEDS its features as that list spells them (comma-separated, "plain" for
# none), OBJECTS its objects (comma-separated).  Each object uses only the
# instructions of its needs, and no tier can hand code to another:
#   - every instruction of an extension beyond x86-64's SSE2 is sorted into
#     the feature that grants it, and each must be one of the object's needs:
#       sse41    legacy-encoded SSE3, SSSE3 and SSE4.1 (-msse4.1 implies the
#                first two, every processor with SSE4.1 has them)
#       pclmul   PCLMULQDQ, in any encoding
#       avx2     VEX encoding, AVX and AVX2 alike
#       bmi2     BZHI, MULX, PDEP, PEXT, RORX, SARX, SHLX, SHRX
#       avx512   EVEX encoding (zmm, opmask registers, xmm16-31/ymm16-31,
#                ternary logic, embedded broadcast)
#       vpclmul  carry-less multiply on ymm or zmm registers
#       gfni     GF2P8AFFINEQB and relatives
#       vbmi     VPERMB, VPERMI2B, VPERMT2B, VPMULTISHIFTQB
#     (amd, a choice of tier by vendor, grants none)
#     and no tier needs, so none may appear anywhere: BMI1, POPCNT and LZCNT
#     (g++ and clang++ -mavx2 enable POPCNT), FMA and F16C (clang++ -mavx512f
#     enables both), SSE4.2, AES, SHA, ADX, MOVBE, RDRAND/RDSEED;
#   - a tier needing AVX-512 folds with VPTERNLOGQ, and one needing PCLMULQDQ,
#     VPCLMULQDQ or GFNI holds such instructions (its flags took effect);
#   - every global or weak function a tier object defines lies in its own
#     namespace vek::tier_<name>, so the linker cannot keep one tier's copy of
#     an inline function and call it from another's code (shared constant
#     data, such as the built-in records, is the same bytes everywhere);
#   - the module holds, of each of these extensions, exactly the instructions
#     of the objects.
set -euo pipefail
so=$1; shift
fail=0

# Disassembly to "feature<TAB>instruction" lines, one per feature an
# instruction needs.  Disassembled into variables: "objdump | grep -q" under
# pipefail fails whenever grep stops reading before objdump has written all.
features_of() {
  objdump -d --no-show-raw-insn "$@" | awk -F'\t' '
    NF < 2 { next }
    {
      insn = $2
      n = split(insn, w, " ")
      m = ""
      for (i = 1; i <= n; i++)
        if (w[i] !~ /^(rep|repz|repe|repnz|repne|lock|notrack|bnd|data16|addr32|[cdefgs]s)$/) { m = w[i]; break }
      if (m == "") next
      evex = insn ~ /zmm|%k[0-7]|vpternlog|[xy]mm(1[6-9]|2[0-9]|3[01])|\{1to/
      if (evex) print "avx512\t" insn
      else if (m ~ /^v/) print "avx2\t" insn
      if (m ~ /^v?pclmul/) { print "pclmul\t" insn; if (insn ~ /%[yz]mm/) print "vpclmul\t" insn }
      if (m ~ /^v?gf2p8/) print "gfni\t" insn
      if (m ~ /^(vpermb|vpermi2b|vpermt2b|vpmultishiftqb)/) print "vbmi\t" insn
      if (m ~ /^(andn|bextr|blsi|blsmsk|blsr|tzcnt)/) print "bmi1\t" insn
      if (m ~ /^(bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)/) print "bmi2\t" insn
      if (m ~ /^popcnt/) print "popcnt\t" insn
      if (m ~ /^lzcnt/) print "lzcnt\t" insn
      if (m ~ /^vf(n)?m(add|sub)/) print "fma\t" insn
      if (!evex && m ~ /^vcvt(ph2ps|ps2ph)/) print "f16c\t" insn
      if (m ~ /^(addsubp|hadd|hsub|lddqu|movddup|movs[hl]dup|pabs|palignr|phadd|phsub|pmaddubsw|pmulhrsw|pshufb|psign|blendv?p|dpp|extractps|insertps|movntdqa|mpsadbw|packusdw|pblend|pcmpeqq|pextr[bdq]|pinsr[bdq]|pmax(sb|sd|ud|uw)|pmin(sb|sd|ud|uw)|pmov[sz]x|pmuldq|pmulld|ptest|round[ps][sd])/)
        print "sse41\t" insn
      if (m ~ /^(crc32|pcmpgtq|pcmp[ei]str[im])/) print "sse42\t" insn
      if (m ~ /^v?(aes|sha1|sha256|adcx|adox|movbe|rdrand|rdseed)/) print "other\t" insn
    }'
}

# How many instructions of each feature, as "feature count" lines.
counts() { cut -f1 <<<"$1" | sort | uniq -c | awk '$2 != "" { print $2, $1 }'; }

declare -A total
for arg in "$@"; do
  tier=${arg%%:*} rest=${arg#*:}
  needs=${rest%%:*} objs=${rest#*:}
  IFS=, read -r -a files <<<"$objs"
  what=${tier/#-/plain objects}
  found=$(features_of "${files[@]}")
  while read -r f c; do
    [ -n "$f" ] || continue
    total[$f]=$(( ${total[$f]:-0} + c ))
    case ",$needs," in
      *",$f,"*) ;;
      *) echo "$what (needs ${needs}) holds $c instructions of $f:"; grep -P "^$f\t" <<<"$found" | head -5; fail=1 ;;
    esac
  done < <(counts "$found")
  for f in avx512 pclmul vpclmul gfni vbmi; do
    case ",$needs," in *",$f,"*) ;; *) continue ;; esac
    want=$f; [ "$f" = avx512 ] && want=vpternlog
    if [ "$f" = avx512 ]; then hit=$(grep -c vpternlog <<<"$found" || true); else hit=$(grep -cP "^$f\t" <<<"$found" || true); fi
    [ "$hit" != 0 ] || { echo "$what needs $f but holds no $want instruction"; fail=1; }
  done
  if [ "$tier" != - ]; then
    foreign=$(nm -C --defined-only "${files[@]}" | awk '$2 ~ /^[TW]$/ { $1 = ""; $2 = ""; print }' |
              grep -v "^ *vek::tier_${tier}::" || true)
    [ -z "$foreign" ] || { echo "$tier defines symbols outside vek::tier_${tier}:"; echo "$foreign"; fail=1; }
  fi
done

in_module=$(counts "$(features_of "$so")")
in_objects=$(for f in "${!total[@]}"; do echo "$f ${total[$f]}"; done | sort)
if [ "$in_module" != "$in_objects" ]; then
  echo "the module's instructions by feature differ from its objects':"
  diff <(echo "$in_objects") <(echo "$in_module") || true
  fail=1
fi
[ $fail = 0 ] && echo "instruction sets separated: $# object groups; by feature:" $in_module
exit $fail
