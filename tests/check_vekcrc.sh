#!/usr/bin/env bash
# check_vekcrc.sh VEKCRC SAMPLE: the tool prints the published check values of
# "123456789" and fails cleanly on an unreadable file.
set -euo pipefail
tool=$1 sample=$2
out=$("$tool" "$sample")
expected="CRC16 ($sample) = 9867
CRC24A ($sample) = cde703
CRC24B ($sample) = 23ef52
CRC24C ($sample) = f48279"
[ "$out" = "$expected" ] || { echo "got:"; echo "$out"; exit 1; }
[ "$("$tool" -a crc24a < "$sample")" = "cde703  -" ] || { echo "stdin form wrong"; exit 1; }
if "$tool" /nonexistent/file 2>/dev/null; then echo "missing file accepted"; exit 1; fi
echo "vekcrc ok"
