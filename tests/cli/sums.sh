#!/usr/bin/env bash
# sums.sh VEKCRC REF SAMPLE: vekcrc as a user of cksum and sha256sum expects
# it: -a cksum against coreutils cksum on files, standard input and several
# files, and -c on cksum's lines; each check option's output and exit status
# on good, bad, malformed and missing entries, against sha256sum's where both
# have the option; -z; the lists earlier versions wrote; the binary marker; file
# names holding ") = "; every input closed after use.
set -uo pipefail
tool=$1 sample=$3
# shellcheck source=tests/cli/common.sh
source "$(dirname "$0")/common.sh"
cd "$tmp"

# -a cksum prints what cksum prints, byte for byte.
: > empty; printf 'x' > one; head -c 255 /dev/urandom > b255; head -c 256 /dev/urandom > b256
head -c 65536 /dev/urandom > b65536; head -c 1234567 /dev/urandom > random; cp "$sample" s.txt
cp s.txt 'new
line'; cp s.txt 'sp ace'
files=(empty one b255 b256 b65536 random s.txt 'new
line' 'sp ace')
for f in "${files[@]}"; do
  [ "$("$tool" -a cksum "$f")" = "$(cksum "$f")" ] || fail "cksum of '$f': $("$tool" -a cksum "$f") against $(cksum "$f")"
  [ "$("$tool" -a CKSUM < "$f")" = "$(cksum < "$f")" ] || fail "cksum of standard input '$f'"
done
[ "$("$tool" -a cksum "${files[@]}")" = "$(cksum "${files[@]}")" ] || fail "cksum of several files"
[ "$("$tool" -a cksum - < random)" = "$(cksum - < random)" ] || fail "cksum of - named"
[ "$(head -c 100000 random | "$tool" -a cksum)" = "$(head -c 100000 random | cksum)" ] || fail "cksum of a pipe"
"$tool" -a cksum -z one s.txt > z.out; cksum -z one s.txt > z.want
cmp -s z.out z.want || fail "cksum -z: $(od -c z.out | head -2)"
# CRC-32/CKSUM keeps the catalogue's meaning: no length, hexadecimal.
[ "$("$tool" -a CRC-32/CKSUM s.txt)" = "765e7680  s.txt" ] || fail "CRC-32/CKSUM"
# With --tag or beside other CRCs the cksum value is a tagged hexadecimal word.
[ "$("$tool" --tag -a cksum s.txt)" = "CKSUM (s.txt) = 377a6011" ] || fail "--tag -a cksum"

# -c checks cksum's lines, value and length, without -a.
cksum one s.txt random 'sp ace' > ck.lst
run -c ck.lst
[ "$rc" = 0 ] && [ "$out" = "one: OK
s.txt: OK
random: OK
sp ace: OK" ] || fail "-c cksum list: rc $rc, '$out' '$err'"
sed 's/^\([0-9]*\) 9 s.txt$/\1 10 s.txt/' ck.lst > len.lst      # the right value, a wrong length
sed 's/^[0-9]* \(9 s.txt\)$/123 \1/' ck.lst > val.lst           # a wrong value
run -c len.lst; [ "$rc" = 1 ] && grep -qx 's.txt: FAILED' <<< "$out" || fail "-c wrong length: rc $rc, '$out'"
run -c val.lst; [ "$rc" = 1 ] && grep -qx 's.txt: FAILED' <<< "$out" || fail "-c wrong value: rc $rc, '$out'"
echo '99999999999 9 s.txt' > big.lst
run -c big.lst; [ "$rc" = 1 ] && grep -q 'out of range' <<< "$err" || fail "-c value over 32 bits: rc $rc, '$err'"

# Lists of earlier versions: "CRC32 (f) =", "CRC24A", "CRC16-CCITT", "T10DIF".
printf '%s\n' 'CRC16 (s.txt) = 9867' 'CRC24A (s.txt) = cde703' 'CRC24B (s.txt) = 23ef52' 'CRC24C (s.txt) = f48279' \
  'CRC32 (s.txt) = 0376e6e7' 'CRC16-CCITT (s.txt) = 29b1' 'T10DIF (s.txt) = d0db' > old.lst
run -c old.lst
[ "$rc" = 0 ] && [ "$(grep -c ': OK (' <<< "$out")" = 7 ] && grep -qx 's.txt: OK (CRC-32/MPEG-2)' <<< "$out" ||
  fail "-c on an old list: rc $rc, '$out' '$err'"

# The lines of one file in a list of several CRCs are checked by one reading
# of it: a FIFO, which can be read once, checks on all seven.
mkfifo fifo
"$tool" s.txt | sed 's/(s\.txt)/(fifo)/' > fifo.lst
{ cat s.txt > fifo & } 2>/dev/null
out=$(timeout 20 "$tool" -c fifo.lst 2>&1); rc=$?
wait
[ "$rc" = 0 ] && [ "$(grep -c '^fifo: OK (' <<< "$out")" = 7 ] || fail "seven CRCs of one FIFO: rc $rc, '$out'"

# sha256sum's binary marker "CRC *FILE" is accepted and means the same.
printf 'cde703 *s.txt\n' > bin.lst
run -a crc24a -c bin.lst; [ "$rc" = 0 ] && [ "$out" = "s.txt: OK" ] || fail "binary marker: rc $rc, '$out' '$err'"

# Tagged lines split at their last ") = ": names may hold it.
cp s.txt 'a) = b'; cp s.txt 'c (d) = e'
"$tool" --tag -a crc24a 'a) = b' 'c (d) = e' > paren.lst
run -c paren.lst; [ "$rc" = 0 ] && [ "$out" = "a) = b: OK
c (d) = e: OK" ] || fail "names with ') = ': rc $rc, '$out' '$err'"

# Comments, empty lines and CRLF line ends, as sha256sum takes them.
printf '# made by hand\n\ncde703  s.txt\r\n' > crlf.lst
run -a crc24a -c crlf.lst; [ "$rc" = 0 ] && [ "$out" = "s.txt: OK" ] && [ -z "$err" ] || fail "comments/CRLF: '$out' '$err'"

# The check options, beside sha256sum's own behaviour on the same kind of list:
# one good, one bad, one missing entry and one malformed line.
printf 'x' > chg; "$tool" -a crc24a s.txt chg > mixed.lst; sha256sum s.txt chg > mixed.sha
printf 'y' > chg
echo "$(cut -c1-6 < mixed.lst | head -1)  gone" >> mixed.lst; echo "$(cut -c1-64 < mixed.sha | head -1)  gone" >> mixed.sha
echo "no crc line" >> mixed.lst; echo "no sha line" >> mixed.sha
"$tool" -a crc24a s.txt > good.lst; sha256sum s.txt > good.sha
echo "$(cut -c1-6 < good.lst)  gone" > missing.lst; echo "$(cut -c1-64 < good.sha)  gone" > missing.sha
cat good.lst missing.lst > goodmissing.lst; cat good.sha missing.sha > goodmissing.sha
{ cat good.lst; echo junk; } > goodjunk.lst; { cat good.sha; echo junk; } > goodjunk.sha
for list in mixed good missing goodmissing goodjunk; do
  for opts in "" "--quiet" "--status" "--strict" "-w" "--warn --strict" "--ignore-missing" \
              "--ignore-missing --quiet" "--status --warn" "--warn --status"; do
    # shellcheck disable=SC2086
    sha256sum -c $opts "$list.sha" > want.out 2> want.err; want_rc=$?
    # shellcheck disable=SC2086
    run -a crc24a -c $opts "$list.lst"
    sed 's/sha256sum/vekcrc/; s/SHA256 checksum/CRC/; s/checksums\{0,1\}/CRC/; s/\.sha/.lst/' want.err > want.err2
    sed -i 's/computed CRC did/computed CRC did/; s/improperly formatted CRC line$/improperly formatted CRC line/' want.err2
    [ "$rc" = "$want_rc" ] || fail "-c $opts on $list: rc $rc, sha256sum $want_rc"
    [ "$out" = "$(cat want.out)" ] || fail "-c $opts on $list: out '$out', sha256sum '$(cat want.out)'"
    diff <(sed 's/: improperly formatted CRC line.*/: improperly formatted CRC line/; s/computed CRCs/computed CRC/' "$tmp/err") \
         <(sed 's/computed CRCs/computed CRC/' want.err2) > /dev/null ||
      fail "-c $opts on $list: err '$err', sha256sum '$(cat want.err)'"
  done
done
# Outside -c the check options are usage errors; -z and --tag inside it.
for opts in --status --quiet --strict -w --warn --ignore-missing; do
  run "$opts" s.txt; [ "$rc" = 2 ] && [ -z "$out" ] && grep -q -- "$opts means something only with -c" <<< "$err" ||
    fail "$opts without -c: rc $rc, '$err'"
done
run -c -z good.lst; [ "$rc" = 2 ] || fail "-c -z: rc $rc"
run -c --tag good.lst; [ "$rc" = 2 ] || fail "-c --tag: rc $rc"

# -z: lines end with NUL, names as they are, in every form.
"$tool" -z -a crc24a 'new
line' s.txt > z1; printf 'cde703  new\nline\0cde703  s.txt\0' > z1.want
cmp -s z1 z1.want || fail "-z untagged: $(od -c z1 | head -3)"
"$tool" -z --tag -a crc24a 'new
line' > z2; printf 'CRC-24/LTE-A (new\nline) = cde703\0' > z2.want
cmp -s z2 z2.want || fail "-z tagged: $(od -c z2 | head -3)"

# Every input is closed after use: 60 files under a limit of 40 descriptors,
# printed and checked.
for i in $(seq 60); do printf '%d' "$i" > "f$i"; done
fs=(); for i in $(seq 60); do fs+=("f$i"); done
out=$(ulimit -n 40; "$tool" -a crc24a "${fs[@]}" 2>&1); rc=$?
[ "$rc" = 0 ] && [ "$(grep -c '  f[0-9]*$' <<< "$out")" = 60 ] || fail "60 files under ulimit -n 40: rc $rc, $(tail -2 <<< "$out")"
"$tool" -a crc24a "${fs[@]}" > many.lst
out=$(ulimit -n 40; "$tool" -a crc24a -c many.lst 2>&1); rc=$?
[ "$rc" = 0 ] && [ "$(grep -c ': OK$' <<< "$out")" = 60 ] || fail "checking 60 files under ulimit -n 40: rc $rc"

[ "$status" = 0 ] && echo "sums ok"
exit "$status"
