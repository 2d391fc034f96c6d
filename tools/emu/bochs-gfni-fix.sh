#!/usr/bin/env bash
# bochs-gfni-fix.sh DIR [BOCHS_BIN]
#
# Writes DIR/bochs-bin: a copy of Debian's Bochs 2.7 (default
# /usr/bin/bochs-bin) whose GF2P8AFFINEQB and GF2P8AFFINEINVQB give the
# architectural result.  Bochs computes each result bit of the affine step as
# the parity of (matrix row AND source byte) with its flags helper, which
# returns 1 for an EVEN number of ones (the PF convention), so every result bit
# comes out complemented.  That helper is the lookup (0x9669 >> nibble) & 1,
# inlined into the four handlers (legacy and VEX/EVEX forms of both
# instructions) as a 32-bit immediate; the odd-parity table is 0x6996.  Only
# those four immediates change.
#
# run-emu makes and uses this copy by itself.
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
dir=$1
bin=${2:-/usr/bin/bochs-bin}
mkdir -p "$dir"
out=$dir/bochs-bin
cp "$bin" "$out.tmp"

patched=0
for sym in GF2P8AFFINEQB_VdqWdqIbR VGF2P8AFFINEQB_VdqHdqWdqIbR GF2P8AFFINEINVQB_VdqWdqIbR VGF2P8AFFINEINVQB_VdqHdqWdqIbR; do
  # The handler's start and end from the dynamic symbol table.
  read -r start size < <(nm -D -S --defined-only "$bin" | awk -v s="$sym" '$4 ~ s"EP15bxInstruction_c$" { print $1, $2; exit }')
  [ -n "${start:-}" ] || { echo "bochs-gfni-fix: no symbol for $sym in $bin" >&2; rm -f "$out.tmp"; exit 1; }
  sites=$(objdump -d --no-show-raw-insn --start-address="0x$start" --stop-address=$((0x$start + 0x$size)) "$bin" |
    awk '/mov +\$0x9669,/ { sub(":", "", $1); print $1 }')
  [ "$(echo "$sites" | grep -c .)" = 1 ] || { echo "bochs-gfni-fix: $sym: expected one parity table, found: $sites" >&2; rm -f "$out.tmp"; exit 1; }
  # File offset of the instruction: its address within the executable LOAD
  # segment, moved by that segment's offset.
  off=
  while read -r o v f; do
    if (( 0x$sites >= v && 0x$sites < v + f )); then off=$((0x$sites - v + o)); fi
  done < <(readelf -lW "$bin" | awk '$1 == "LOAD" && /E +0x[0-9a-f]+$/ { print $2, $3, $5 }')
  [ -n "$off" ] || { echo "bochs-gfni-fix: $sym: address $sites outside the code segment" >&2; rm -f "$out.tmp"; exit 1; }
  # mov $imm32, r32 is B8+r (5 bytes) or 41 B8+r (6): the immediate starts
  # after the opcode, little endian 69 96 00 00.
  bytes=$(od -An -tx1 -j "$off" -N6 "$out.tmp" | tr -d ' \n')
  case $bytes in
    b?69960000*) imm=$((off + 1)) ;;
    41b?69960000) imm=$((off + 2)) ;;
    *) echo "bochs-gfni-fix: $sym: unexpected encoding $bytes" >&2; rm -f "$out.tmp"; exit 1 ;;
  esac
  printf '\x96\x69' | dd of="$out.tmp" bs=1 seek="$imm" conv=notrunc status=none
  patched=$((patched + 1))
done
chmod +x "$out.tmp"
mv "$out.tmp" "$out"
echo "bochs-gfni-fix: $out ($patched handlers patched)"
