#!/usr/bin/env bash
# check_vekcrc.sh VEKCRC SAMPLE: the tool prints the published check values of
# "123456789" for the named and the -p CRCs, and fails cleanly on an unreadable
# file or a polynomial of a bad degree.
set -euo pipefail
tool=$1 sample=$2
out=$("$tool" "$sample")
expected="CRC16 ($sample) = 9867
CRC-24/LTE-A ($sample) = cde703
CRC-24/LTE-B ($sample) = 23ef52
CRC24C ($sample) = f48279
CRC-32/MPEG-2 ($sample) = 0376e6e7
CRC-16/IBM-3740 ($sample) = 29b1
CRC-16/T10-DIF ($sample) = d0db"
[ "$out" = "$expected" ] || { echo "got:"; echo "$out"; exit 1; }
[ "$("$tool" -a crc24a < "$sample")" = "cde703  -" ] || { echo "stdin form wrong"; exit 1; }
[ "$("$tool" -p 0x1000000AF "$sample")" = "bd0be338  $sample" ] || { echo "-p form wrong"; exit 1; }
# Several CRCs: tagged, so that two of one width can be told apart.
[ "$("$tool" -p 0x1000000AF -p 0x107 -p 0x104C11DB7:0 "$sample")" = "CRC(0x1000000AF) ($sample) = bd0be338
CRC(0x107) ($sample) = f4
CRC(0x104C11DB7) ($sample) = 89a1897f" ] || { echo "-p form wrong"; exit 1; }
[ "$("$tool" -a crc32 < /dev/null)" = "ffffffff  -" ] || { echo "empty input wrong"; exit 1; }
if "$tool" -p 0x1F "$sample" 2>/dev/null; then echo "degree 4 accepted"; exit 1; fi
if "$tool" /nonexistent/file 2>/dev/null; then echo "missing file accepted"; exit 1; fi
echo "vekcrc ok"
