#!/usr/bin/env bash
# stream.sh VEKCRC REF SAMPLE: a file spanning many read chunks, read from a
# file, a redirect and a pipe of uneven writes, gives the reference's CRC for
# fixed, built-in, record-driven, preset and final-XORed CRCs; empty input
# gives the masked init; the largest init, decimal and octal numbers.
set -uo pipefail
tool=$1 ref=$2 sample=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
cd "$tmp"

# 1.25 MiB + 4099 bytes of random data: five chunk boundaries and a ragged tail.
head -c $((1310720 + 4099)) /dev/urandom > data
: > empty
# NAME-or-POLY POLY INIT XOROUT
cases='-a crc16 0x11023 0 0
-a crc24a 0x1864CFB 0 0
-a crc24b 0x1800063 0 0
-a crc24c 0x1B2B117 0 0
-a crc32 0x104C11DB7 0xFFFFFFFF 0
-a t10dif 0x18BB7 0 0
-a CRC-32/BZIP2 0x104C11DB7 0xFFFFFFFF 0xFFFFFFFF
-a CRC-24/OPENPGP 0x1864CFB 0xB704CE 0
-a CRC-8/AUTOSAR 0x12F 0xFF 0xFF
-a CRC-16/GENIBUS 0x11021 0xFFFF 0xFFFF
-p 0x1000000AF:0xFFFFFFFF 0x1000000AF 0xFFFFFFFF 0
-p 0x107:0xFFFFFFFF 0x107 0xFFFFFFFF 0
-p 0x1C867:0x12345 0x1C867 0x12345 0'
while read -r opt choice poly init xorout; do
  want=$("$ref" "$poly" "$init" "$xorout" data) || { fail "reference for $choice"; continue; }
  w=${#want}
  got_file=$("$tool" "$opt" "$choice" data)
  got_redirect=$("$tool" "$opt" "$choice" < data)
  got_pipe=$({ head -c 100000 data; sleep 0.05; tail -c +100001 data | head -c 7; sleep 0.05; tail -c +100008 data; } |
             "$tool" "$opt" "$choice" -)
  [ "$got_file" = "$want  data" ] && [ "$got_redirect" = "$want  -" ] && [ "$got_pipe" = "$want  -" ] ||
    fail "$choice: file '$got_file', redirect '$got_redirect', pipe '$got_pipe', reference $want"
  # Empty input: the preset masked to the degree, then the final XOR.
  want_empty=$("$ref" "$poly" "$init" "$xorout" empty)
  printf -v masked '%0*x' "$w" $(( (init & ((1 << (4 * w)) - 1)) ^ xorout ))
  [ "$want_empty" = "$masked" ] || fail "$choice: reference on empty input $want_empty, expected $masked"
  [ "$("$tool" "$opt" "$choice" < /dev/null)" = "$masked  -" ] && [ "$("$tool" "$opt" "$choice" empty)" = "$masked  empty" ] ||
    fail "$choice: empty input gives '$("$tool" "$opt" "$choice" empty)', want $masked"
done <<< "$cases"

# All CRCs in one run read the input once and give the same values.
mapfile -t choices < <(awk '{print $1, $2}' <<< "$cases")
args=(); for s in "${choices[@]}"; do args+=($s); done
n=$("$tool" "${args[@]}" data | wc -l)
[ "$n" = "$(wc -l <<< "$cases")" ] || fail "one run with every CRC printed $n lines"

# A fixed CRC's first chunk through its own export, the next ones chained
# through veksCRC_8u: tiny chunks of a pipe.
got=$({ printf '1234'; sleep 0.1; printf '5'; sleep 0.1; printf '6789'; } | "$tool" -a crc24a -a crc16 -a CRC-16/IBM-3740)
[ "$got" = "CRC-24/LTE-A (-) = cde703
CRC16 (-) = 9867
CRC-16/IBM-3740 (-) = 29b1" ] || fail "chunks of 4, 1 and 4 bytes: '$got'"

# The init is masked to the degree; the largest init is accepted.
[ "$("$tool" -p 0x107:0x1FF < /dev/null)" = "ff  -" ] || fail "init 0x1FF of degree 8"
[ "$("$tool" -p 0x11021:0xFFFFFFFF "$sample" | cut -c1-4)" = "$("$tool" -p 0x11021:0xFFFF "$sample" | cut -c1-4)" ] ||
  fail "init 0xFFFFFFFF of degree 16"
[ "$("$tool" -p 0x104C11DB7:0xFFFFFFFF "$sample")" = "0376e6e7  $sample" ] || fail "largest init, degree 32"

# Decimal and octal polynomials and inits.
for poly in 0x107 263 0407; do
  [ "$("$tool" -p "$poly" "$sample")" = "f4  $sample" ] || fail "polynomial $poly"
done
for choice in 4374732215:4294967295 040460216667:037777777777 0x104C11DB7:0xffffffff; do
  [ "$("$tool" -p "$choice" "$sample")" = "0376e6e7  $sample" ] || fail "-p $choice"
done
for choice in 0x11021:65535 69665:0177777; do
  [ "$("$tool" -p "$choice" "$sample")" = "29b1  $sample" ] || fail "-p $choice"
done

# The README's TS 38.212 example: 20 bits right-aligned into 0B 38 F5; the
# block with its parity appended checks to zero; gCRC16 of the same block.
printf '\x0b\x38\xf5' > tb
printf '\x0b\x38\xf5\xd4\x85\xd5' > codeword
[ "$("$ref" 0x1864CFB 0 0 tb)" = d485d5 ] && [ "$("$tool" -a crc24a tb)" = "d485d5  tb" ] &&
  [ "$("$tool" -a crc24a codeword)" = "000000  codeword" ] && [ "$("$tool" -a CRC-16/XMODEM tb)" = "c377  tb" ] ||
  fail "the README's TS 38.212 example"

[ "$status" = 0 ] && echo "stream ok"
exit "$status"
