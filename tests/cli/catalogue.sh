#!/usr/bin/env bash
# catalogue.sh VEKCRC REF SAMPLE: every model --help lists (the companion's
# catalogue and the tool's own names) gives its listed check value over
# "123456789" through the tool, under each of its names in any case, and an
# independent bit-serial CRC of any width and bit order, written here, gives
# the same from the listed parameters; -p in the catalogue's notation computes
# each model too; crc32b is zlib's and binascii's CRC-32; cksum is coreutils'.
set -euo pipefail
tool=$1 ref=$2 sample=$3
fail() { echo "FAIL: $*"; status=1; }
status=0
[ "$(cat "$sample")" = 123456789 ] || { echo "FAIL: $sample is not the check string"; exit 1; }

# "NAMES|width=.. poly=.. init=.. refin=.. refout=.. xorout=.. check=.." per model.
models=$("$tool" --help | awk '/^  [^ -]/ && !/^  -/ {names = substr($0, 3); next}
  /^      width=/ {sub(/^ +/, ""); print names "|" $0; names = ""}')
n=$(grep -c . <<< "$models")
[ "$n" -ge 110 ] || fail "--help lists $n models"

# The bit-serial reference: one bit at a time, in the model's input order.
cat > reference.py <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for line in sys.stdin:
    names, fields = line.rstrip("\n").split("|")
    f = dict(kv.split("=") for kv in fields.split()[:7])
    w, poly, reg = int(f["width"]), int(f["poly"], 16), int(f["init"], 16)
    refin, refout = f["refin"] == "true", f["refout"] == "true"
    msg = data + (b"\x09" if "length appended" in fields else b"")
    for byte in msg:
        for k in range(8):
            bit = (byte >> k) & 1 if refin else (byte >> (7 - k)) & 1
            top = (reg >> (w - 1)) & 1
            reg = (reg << 1) & ((1 << w) - 1)
            if top ^ bit:
                reg ^= poly
    if refout:
        reg = int(format(reg, "0%db" % w)[::-1], 2)
    print("%s|%x|%x" % (names.split(", ")[0], reg ^ int(f["xorout"], 16), int(f["check"], 16)))
PY
python3 reference.py "$sample" <<< "$models" > reference.txt || fail "the reference"
[ "$(grep -c . reference.txt)" = "$n" ] || fail "the reference computed $(grep -c . reference.txt) of $n models"
while IFS='|' read -r name got listed; do
  [ "$got" = "$listed" ] || fail "$name: the bit-serial reference gives $got, --help lists $listed"
done < reference.txt

names=0
while IFS='|' read -r list fields; do
  check=$(sed -n 's/.* check=0x\([0-9A-F]*\).*/\1/p' <<< "$fields" | tr 'A-F' 'a-f')
  width=$(sed -n 's/^width=\([0-9]*\).*/\1/p' <<< "$fields")
  digits=$(( (width + 3) / 4 ))
  want=$(printf '%0*x' "$digits" "0x$check")
  tag=${list%%, *}
  IFS=',' read -ra all <<< "$list"
  for name in "${all[@]}"; do
    name=${name# }
    names=$((names + 1))
    for spelling in "$name" "$(tr 'A-Z' 'a-z' <<< "$name")"; do
      t=$("$tool" --tag -a "$spelling" "$sample")
      if [ "$tag" = CKSUM ]; then
        [ "$t" = "CKSUM ($sample) = $want" ] || fail "$spelling: '$t'"
      else
        [ "$t" = "$tag ($sample) = $want" ] || fail "$spelling: '$t', listed $want"
      fi
    done
  done
  # The same model through -p in the catalogue's notation, check= verified.
  [ "$tag" = CKSUM ] && continue
  p=$(sed 's/ (cksum.*//' <<< "$fields")
  t=$("$tool" -p "$p" "$sample") || fail "-p '$p'"
  [ "$t" = "$want  $sample" ] || fail "-p '$p': '$t'"
done <<< "$models"
[ "$names" -gt "$n" ] || fail "only $names names for $n models"

# Names the catalogue does not spell this way, and their tags.
for row in "crc32b|CRC-32/ISO-HDLC|cbf43926" "CRC32|CRC-32/MPEG-2|0376e6e7" "crc24a|CRC-24/LTE-A|cde703" \
           "gcrc24a|gCRC24A|cde703" "gCRC16|gCRC16|31c3" "crc32c|CRC-32/ISCSI|e3069283" \
           "T10DIF|CRC-16/T10-DIF|d0db" "CRC-32/CKSUM|CRC-32/CKSUM|765e7680"; do
  IFS='|' read -r name tag want <<< "$row"
  t=$("$tool" --tag -a "$name" "$sample")
  [ "$t" = "$tag ($sample) = $want" ] || fail "-a $name: '$t'"
done
[ "$("$tool" -a crc-16/ccitt-false "$sample")" = "29b1  $sample" ] || fail "lower-case alias"
[ "$("$tool" -a cksum "$sample")" = "$(cksum "$sample")" ] || fail "-a cksum is not cksum"

# crc32b against Python's zlib.crc32 and binascii.crc32 on assorted sizes.
for size in 0 1 15 16 17 255 4096 65537 1048577; do
  head -c "$size" /dev/urandom > rnd.bin
  want=$(python3 -c 'import sys, zlib, binascii; d = open(sys.argv[1], "rb").read()
assert zlib.crc32(d) == binascii.crc32(d); print("%08x" % zlib.crc32(d))' rnd.bin)
  [ "$("$tool" -a crc32b rnd.bin)" = "$want  rnd.bin" ] || fail "crc32b of $size bytes"
  [ "$("$tool" -a crc32b < rnd.bin)" = "$want  -" ] || fail "crc32b of $size bytes from standard input"
done

set +e; out=$("$tool" -a CRC-99/NONE "$sample" 2>&1 >/dev/null); rc=$?; set -e
[ "$rc" = 2 ] && grep -q "unknown CRC 'CRC-99/NONE'" <<< "$out" || fail "unknown name: rc $rc, '$out'"
# The catalogue's notation: mistakes said plainly.
for row in "width=2 poly=0x3|width 2 is not from 3 to 64" "width=16 poly=0x11021|poly 0x11021 is wider than 16 bits" \
           "width=16|width= and poly= are needed" "width=16 poly=0x1021 refin=yes|refin 'yes' is not true or false" \
           "width=16 poly=0x1021 check=0x1234|check value is 0x31C3, not 0x1234" "width=16 poly=0x1021 foo=1|unknown field 'foo'"; do
  IFS='|' read -r arg msg <<< "$row"
  set +e; out=$("$tool" -p "$arg" "$sample" 2>&1 >/dev/null); rc=$?; set -e
  [ "$rc" = 2 ] && grep -qF "$msg" <<< "$out" || fail "-p '$arg': rc $rc, '$out'"
done
# Its tag is read back by -c; commas and blanks are one.
"$tool" --tag -p "width=64,poly=0x42f0e1eba9ea3693,init=0xffffffffffffffff,refin=true,xorout=0xffffffffffffffff" \
  "$sample" > xz.lst
[ "$(cat xz.lst)" = "CRC(width=64,poly=0x42F0E1EBA9EA3693,init=0xFFFFFFFFFFFFFFFF,refin=true,refout=true,xorout=0xFFFFFFFFFFFFFFFF) ($sample) = 995dc9bbdf1939fa" ] ||
  fail "tag of -p: $(cat xz.lst)"
"$tool" -c xz.lst > /dev/null || fail "-c of a -p tag"

[ "$status" = 0 ] && echo "catalogue ok: $n models, $names names"
exit "$status"
