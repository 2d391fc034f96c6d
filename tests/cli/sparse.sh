#!/usr/bin/env bash
# sparse.sh VEKCRC REF SAMPLE: a 3 GiB sparse file, over the 2 GiB a single
# library call can take, with data at its start, across the 2^31 boundary and
# at its end: vekcrc's CRCs equal the reference's (zero runs by the closed
# form, data bit by bit, and chained library calls) and -a cksum's line equals
# cksum's, and no progress bar is drawn on a stderr that is no terminal.  Read
# in parallel, the file's 12288 pieces make chunks of three.
set -uo pipefail
tool=$1 ref=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
big=$tmp/big
size=$((3 << 30))
truncate -s "$size" "$big"
printf 'start' | dd of="$big" bs=1 conv=notrunc status=none
printf 'across 2^31' | dd of="$big" bs=1 seek=$(((1 << 31) - 5)) conv=notrunc status=none
printf 'end!' | dd of="$big" bs=1 seek=$((size - 4)) conv=notrunc status=none
[ "$(stat -c %s "$big")" = "$size" ] || fail "the file is not 3 GiB"

# NAME-or-POLY POLY INIT XOROUT
cases='-a crc16 0x11023 0 0
-a crc24a 0x1864CFB 0 0
-a CRC-32/BZIP2 0x104C11DB7 0xFFFFFFFF 0xFFFFFFFF
-p 0x107:0x5A 0x107 0x5A 0'
args=()
while read -r opt choice _; do args+=("$opt" "$choice"); done <<< "$cases"
out=$("$tool" "${args[@]}" "$big" 2> "$tmp/err") || fail "vekcrc failed: $(cat "$tmp/err")"
[ ! -s "$tmp/err" ] || fail "stderr is not a terminal, yet: '$(cat -v "$tmp/err")'"
i=0
while read -r opt choice poly init xorout; do
  i=$((i + 1))
  want=$("$ref" "$poly" "$init" "$xorout" "$big") || fail "reference for $choice"
  line=$(sed -n "${i}p" <<< "$out")
  [ "${line##* = }" = "$want" ] || fail "$choice: vekcrc '$line', reference $want"
done <<< "$cases"

# cksum's own line, read on every core and as a stream.
want=$(cksum "$big")
[ "$("$tool" -a cksum "$big")" = "$want" ] && [ "$("$tool" -j 1 -a cksum < "$big")" = "${want% *}" ] ||
  fail "-a cksum of the sparse file: '$("$tool" -a cksum "$big")', cksum '$want'"

[ "$status" = 0 ] && echo "sparse ok"
exit "$status"
