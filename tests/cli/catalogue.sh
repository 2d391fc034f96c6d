#!/usr/bin/env bash
# catalogue.sh VEKCRC REF SAMPLE: every CRC name vekcrc knows gives its
# published check value over "123456789", which the bit-serial reference
# computes from the same parameters; --help lists exactly these names with
# these parameters, and each alias it lists gives its name's value.  Reflected
# CRCs named on the command line are refused with a message saying so.
set -euo pipefail
tool=$1 ref=$2 sample=$3
fail() { echo "FAIL: $*"; status=1; }
status=0

# NAME POLY INIT XOROUT CHECK: the published catalogue's check values, except
# for CRC16 (0x11023), CRC24C (0x1B2B117), gCRC11 and gCRC6 (TS 38.212), which
# it does not list (the tool's unit test checks them bit by bit), and CKSUM:
# coreutils cksum's value of the check string, in hexadecimal.
table='
CRC16                0x11023      0x0         0x0         9867
CRC-24/LTE-A         0x1864CFB    0x0         0x0         cde703
CRC-24/LTE-B         0x1800063    0x0         0x0         23ef52
CRC24C               0x1B2B117    0x0         0x0         f48279
gCRC11               0xE21        0x0         0x0         5ca
gCRC6                0x61         0x0         0x0         15
CRC-8/SMBUS          0x107        0x0         0x0         f4
CRC-8/I-432-1        0x107        0x0         0x55        a1
CRC-8/AUTOSAR        0x12F        0xFF        0xFF        df
CRC-8/CDMA2000       0x19B        0xFF        0x0         da
CRC-8/DVB-S2         0x1D5        0x0         0x0         bc
CRC-8/GSM-A          0x11D        0x0         0x0         37
CRC-8/GSM-B          0x149        0x0         0xFF        94
CRC-8/HITAG          0x11D        0xFF        0x0         b4
CRC-8/I-CODE         0x11D        0xFD        0x0         7e
CRC-8/LTE            0x19B        0x0         0x0         ea
CRC-8/MIFARE-MAD     0x11D        0xC7        0x0         99
CRC-8/NRSC-5         0x131        0xFF        0x0         f7
CRC-8/OPENSAFETY     0x12F        0x0         0x0         3e
CRC-8/SAE-J1850      0x11D        0xFF        0xFF        4b
CRC-16/XMODEM        0x11021      0x0         0x0         31c3
CRC-16/IBM-3740      0x11021      0xFFFF      0x0         29b1
CRC-16/GENIBUS       0x11021      0xFFFF      0xFFFF      d64e
CRC-16/GSM           0x11021      0x0         0xFFFF      ce3c
CRC-16/SPI-FUJITSU   0x11021      0x1D0F      0x0         e5cc
CRC-16/T10-DIF       0x18BB7      0x0         0x0         d0db
CRC-16/UMTS          0x18005      0x0         0x0         fee8
CRC-16/CMS           0x18005      0xFFFF      0x0         aee7
CRC-16/DDS-110       0x18005      0x800D      0x0         9ecf
CRC-16/CDMA2000      0x1C867      0xFFFF      0x0         4c06
CRC-16/DECT-R        0x10589      0x0         0x1         007e
CRC-16/DECT-X        0x10589      0x0         0x0         007f
CRC-16/EN-13757      0x13D65      0x0         0xFFFF      c2b7
CRC-16/PROFIBUS      0x11DCF      0xFFFF      0xFFFF      a819
CRC-16/TELEDISK      0x1A097      0x0         0x0         0fb3
CRC-16/OPENSAFETY-A  0x15935      0x0         0x0         5d38
CRC-16/OPENSAFETY-B  0x1755B      0x0         0x0         20fe
CRC-16/LJ1200        0x16F63      0x0         0x0         bdf4
CRC-16/M17           0x15935      0xFFFF      0x0         772b
CRC-24/OPENPGP       0x1864CFB    0xB704CE    0x0         21cf02
CRC-24/FLEXRAY-A     0x15D6DCB    0xFEDCBA    0x0         7979bd
CRC-24/FLEXRAY-B     0x15D6DCB    0xABCDEF    0x0         1f23b8
CRC-24/INTERLAKEN    0x1328B63    0xFFFFFF    0xFFFFFF    b4f3e6
CRC-24/OS-9          0x1800063    0xFFFFFF    0xFFFFFF    200fa5
CRC-32/MPEG-2        0x104C11DB7  0xFFFFFFFF  0x0         0376e6e7
CRC-32/BZIP2         0x104C11DB7  0xFFFFFFFF  0xFFFFFFFF  fc891918
CRC-32/CKSUM         0x104C11DB7  0x0         0xFFFFFFFF  765e7680
CRC-32/XFER          0x1000000AF  0x0         0x0         bd0be338
CRC-32/AIXM          0x1814141AB  0x0         0x0         3010bf7f
CKSUM                0x104C11DB7  0x0         0xFFFFFFFF  377a6011
'
table=$(sed '/^$/d' <<< "$table")

while read -r name poly init xorout check; do
  case $name in
    gCRC*) ;;  # widths the reference does not take
    CKSUM) r=$(cksum < "$sample"); [ "$r" = "$((0x$check)) 9" ] || fail "cksum prints $r, the table $check" ;;
    *) r=$("$ref" "$poly" "$init" "$xorout" "$sample")
       [ "$r" = "$check" ] || fail "$name: the reference computes $r from $poly $init $xorout, published $check" ;;
  esac
  t=$("$tool" --tag -a "$name" "$sample")
  [ "$t" = "$name ($sample) = $check" ] || fail "$name: vekcrc prints '$t', published $check"
done <<< "$table"

help=$("$tool" --help)
listed=$(awk '$2 ~ /^0x/ && $3 ~ /^0x/ {print $1, $2, $3, $4, $5}' <<< "$help")
[ "$listed" = "$(awk '{print $1, $2, $3, $4, $5}' <<< "$table")" ] ||
  fail "--help lists other names or parameters:"$'\n'"$(diff <(echo "$listed") <(awk '{print $1, $2, $3, $4, $5}' <<< "$table") || true)"

# "(also A B)" after a row: each alias gives that row's check value.
aliases=0
while read -r name rest; do
  check=$(awk -v n="$name" '$1 == n {print $5}' <<< "$table")
  for alias in $(sed -n 's/.*(also \(.*\))$/\1/p' <<< "$rest"); do
    aliases=$((aliases + 1))
    t=$("$tool" --tag -a "$alias" "$sample")
    [ "$t" = "$name ($sample) = $check" ] || fail "alias $alias of $name: '$t'"
  done
done < <(grep '(also ' <<< "$help" | sed 's/^ *//')
[ "$aliases" -gt 10 ] || fail "only $aliases aliases found in --help"
# Names are matched without regard to case; the spellings of the library, of
# TS 38.212 and of the catalogue name one CRC.
[ "$("$tool" -a crc-16/ccitt-false "$sample")" = "29b1  $sample" ] || fail "lower-case alias"
for n in crc24a CRC24A gcrc24a gCRC24A crc-24/lte-a CRC-24/LTE-A; do
  [ "$("$tool" --tag -a "$n" "$sample")" = "CRC-24/LTE-A ($sample) = cde703" ] || fail "-a $n"
done
[ "$("$tool" --tag -a gcrc16 "$sample")" = "CRC-16/XMODEM ($sample) = 31c3" ] || fail "gCRC16 is CRC-16/XMODEM"
# Each name and alias belongs to one CRC only.
dups=$( { awk '{print $1}' <<< "$table"; sed -n 's/.*(also \(.*\))$/\1/p' <<< "$help" | tr ' ' '\n'; } |
        tr '[:lower:]' '[:upper:]' | sort | uniq -d)
[ -z "$dups" ] || fail "names given twice: $dups"

for name in CRC-32 CRC-32/ISO-HDLC CRC-32C crc32c CRC-32/AUTOSAR CRC-16/ARC CRC-16/KERMIT CRC-16/MODBUS CRC-8/MAXIM-DOW; do
  set +e; out=$("$tool" -a "$name" "$sample" 2>&1 >/dev/null); rc=$?; set -e
  [ "$rc" = 2 ] && grep -q "reflected CRC.*non-reflected" <<< "$out" || fail "$name: rc $rc, '$out'"
done
set +e; out=$("$tool" -a CRC-99/NONE "$sample" 2>&1 >/dev/null); rc=$?; set -e
[ "$rc" = 2 ] && grep -q "unknown CRC 'CRC-99/NONE'" <<< "$out" || fail "unknown name: rc $rc, '$out'"

[ "$status" = 0 ] && echo "catalogue ok: $(wc -l <<< "$table") names, $aliases aliases"
exit "$status"
