#!/usr/bin/env bash
# options.sh VEKCRC REF SAMPLE: every option of vekcrc, its errors, several
# files with an unreadable one, escaped names, check mode on good, tampered
# and malformed lists, write errors and the progress bar.
set -uo pipefail
tool=$1 sample=$3
# shellcheck source=tests/cli/common.sh
source "$(dirname "$0")/common.sh"
expect() {  # expect RC OUT: the last run's exit status and standard output
  [ "$rc" = "$1" ] && [ "$out" = "$2" ] || fail "$last: rc $rc (want $1), out '$out' (want '$2'), err '$err'"
}
cd "$tmp"
cp "$sample" s.txt
printf 'abc' > abc

# --help: on stdout, every option, the names with their parameters.
last=--help; run --help
[ "$rc" = 0 ] && [ -z "$err" ] || fail "--help: rc $rc, err '$err'"
for opt in "-a NAME" "-p POLY[:INIT]" "-c, --check" "--tag" "-z, --zero" "-j, --jobs N" "--ignore-missing" \
           "--quiet" "--status" "--strict" "-w, --warn" "-h, --help" "--version" "--  "; do
  grep -qF -- "$opt" <<< "$out" || fail "--help does not describe '$opt'"
done
grep -qE '^      width=32 poly=0x4C11DB7 init=0xFFFFFFFF refin=false refout=false xorout=0xFFFFFFFF check=0xFC891918$' <<< "$out" ||
  fail "--help lacks CRC-32/BZIP2's parameters"
grep -qF -- "-p 'width=W poly=P init=I refin=B refout=B xorout=X'" <<< "$out" || fail "--help does not describe -p's fields"
run -h; [ "$rc" = 0 ] && grep -q '^Usage: vekcrc' <<< "$out" || fail "-h"

# --version: the library's version record and the tier that runs.
last=--version; run --version
[ "$rc" = 0 ] || fail "--version: rc $rc"
grep -qE '^vekcrc [0-9]+\.[0-9]+\.[0-9]+ \(r0x[0-9a-f]{8}\)$' <<< "$out" || fail "--version: '$out'"
grep -qE '^library: .+ [0-9]+\.[0-9]+\.[0-9]+ \(r0x[0-9a-f]{8}\), built ' <<< "$out" || fail "--version: '$out'"
grep -qE '^instruction-set tier: (portable|pclmul_sse41|pclmul_avx512|vpclmul_avx2|vpclmul_avx512|vpclmul_zen_avx512)$' <<< "$out" ||
  fail "--version names no tier: '$out'"
# The tier named is the one the library's dispatcher runs.
if [ -n "${VEKCRC_ACTIVE_TIER:-}" ]; then
  [ "$(sed -n 's/^instruction-set tier: //p' <<< "$out")" = "$("$VEKCRC_ACTIVE_TIER")" ] ||
    fail "--version says '$out', the library runs $("$VEKCRC_ACTIVE_TIER")"
else
  fail "VEKCRC_ACTIVE_TIER is not set: the tier of --version is not compared"
fi

# The default: the seven CRCs, tagged.  One CRC: untagged.  Several: tagged.
last=default; run s.txt
expect 0 "CRC16 (s.txt) = 9867
CRC-24/LTE-A (s.txt) = cde703
CRC-24/LTE-B (s.txt) = 23ef52
CRC24C (s.txt) = f48279
CRC-32/MPEG-2 (s.txt) = 0376e6e7
CRC-16/IBM-3740 (s.txt) = 29b1
CRC-16/T10-DIF (s.txt) = d0db"
last="-a"; run -a crc24a s.txt; expect 0 "cde703  s.txt"
last="--tag"; run --tag -a crc-16/ccitt-false s.txt; expect 0 "CRC-16/IBM-3740 (s.txt) = 29b1"
last="--tag -p"; run --tag -p 0x107 s.txt; expect 0 "CRC(0x107) (s.txt) = f4"
last="same width"; run -a CRC-16/XMODEM -a CRC-16/GSM -p 0x11021:0xFFFF s.txt
expect 0 "CRC-16/XMODEM (s.txt) = 31c3
CRC-16/GSM (s.txt) = ce3c
CRC(0x11021:0xFFFF) (s.txt) = 29b1"

# -- ends the options; - is standard input also after it.
printf '123456789' > ./-a; printf 'x' > ./--tag
last="--"; run -a crc24a -- -a --tag - < s.txt
expect 0 "cde703  -a
$("$tool" -a crc24a < --tag | cut -c1-6)  --tag
cde703  -"

# Usage errors: status 2, nothing on stdout, a message that says what is wrong.
usage() {  # usage PATTERN ARGS...
  local pattern=$1; shift; last="$*"; run "$@"
  [ "$rc" = 2 ] && [ -z "$out" ] && grep -qE -- "$pattern" <<< "$err" || fail "$last: rc $rc, out '$out', err '$err'"
}
usage "unknown option '--frobnicate'" --frobnicate s.txt
usage "unknown option '-x'" -x s.txt
usage "-a needs an argument" -a
usage "-p needs an argument" -p
usage "'0x1G' is not a number" -p 0x1G s.txt
usage "'-5' is not a number" -p -5 s.txt
usage "init '12z' is not a number" -p 0x107:12z s.txt
usage "has degree 36, not 8, 16, 24 or 32" -p 0x1FFFFFFFFF s.txt
usage "has degree 4, not 8, 16, 24 or 32" -p 0x13 s.txt
usage "degree 26.*did you leave out the leading term\? try 0x104C11DB7" -p 0x04C11DB7 s.txt
usage "degree 15.*leading term\? try 0x18005" -p 0x8005 s.txt
usage "degree 23.*leading term\? try 0x1864CFB" -p 0x864CFB s.txt
usage "reflected form of 0x104C11DB7; a reflected CRC is -p 'width=32 poly=0x4C11DB7 refin=true'" -p 0xEDB88320 s.txt
usage "reflected form of 0x11021" -p 0x8408 s.txt
usage "init 0x100000000 is larger than 0xFFFFFFFF" -p 0x107:0x100000000 s.txt

# Several files with an unreadable one: the others are printed, status 1.
last="bad file"; run -a crc24a s.txt missing abc . s.txt
expect 1 "cde703  s.txt
$("$tool" -a crc24a abc | cut -c1-6)  abc
cde703  s.txt"
grep -q "vekcrc: missing: No such file or directory" <<< "$err" && grep -q "vekcrc: \.: Is a directory" <<< "$err" ||
  fail "bad file messages: '$err'"

# Names with a backslash or newline are escaped as sha256sum does.
cp s.txt 'back\slash'; cp s.txt $'new\nline'
last="escaped"; run -a crc24a 'back\slash' $'new\nline' s.txt
expect 0 '\cde703  back\\slash
\cde703  new\nline
cde703  s.txt'
last="escaped --tag"; run --tag -a crc24a $'new\nline'; expect 0 '\CRC-24/LTE-A (new\nline) = cde703'

# Check mode: lists in both forms, from a file and from standard input.
"$tool" -a CRC-32/BZIP2 s.txt abc 'back\slash' $'new\nline' > untagged.lst
"$tool" -a crc16 -p 0x1000000AF:0xFFFFFFFF -a CRC-24/OPENPGP s.txt abc $'new\nline' > tagged.lst
"$tool" s.txt abc > default.lst
last="-c untagged"; run -a CRC-32/BZIP2 -c untagged.lst
expect 0 's.txt: OK
abc: OK
\back\\slash: OK
\new\nline: OK'
last="-c stdin"; run --check -a CRC-32/BZIP2 < untagged.lst
[ "$rc" = 0 ] && [ "$(grep -c ': OK$' <<< "$out")" = 4 ] || fail "$last: rc $rc, '$out'"
last="-c tagged"; run -c tagged.lst default.lst
[ "$rc" = 0 ] && [ -z "$err" ] && [ "$(grep -c ': OK (' <<< "$out")" = 23 ] || fail "$last: rc $rc, '$out' '$err'"
# A list of several CRCs names the CRC of each line; a list of one does not.
grep -qx 'abc: OK (CRC(0x1000000AF:0xFFFFFFFF))' <<< "$out" && grep -qx 's.txt: OK (CRC-24/LTE-A)' <<< "$out" ||
  fail "$last: lines do not name their CRC: '$out'"
# Tampered: a changed file, a changed value, a missing file, a malformed line.
printf 'abd' > abc
sed -e 's/^\(CRC16 (s.txt) = \)..../\10000/' tagged.lst > tampered.lst
echo "CRC24A (gone) = 000000" >> tampered.lst
echo "this is no CRC line" >> tampered.lst
last="-c tampered"; run -c tampered.lst
[ "$rc" = 1 ] || fail "$last: rc $rc"
grep -qx 's.txt: FAILED (CRC16)' <<< "$out" && grep -qx 'abc: FAILED (CRC16)' <<< "$out" &&
  grep -qx 'gone: FAILED open or read (CRC-24/LTE-A)' <<< "$out" &&
  [ "$(grep -c ': OK (' <<< "$out")" = 5 ] || fail "$last: '$out'"
grep -q 'WARNING: 1 line is improperly formatted' <<< "$err" &&
  grep -q 'WARNING: 1 listed file could not be read' <<< "$err" &&
  grep -q 'WARNING: 4 computed CRCs did NOT match' <<< "$err" || fail "$last: warnings '$err'"
last="-c untagged without -a"; run -c untagged.lst
[ "$rc" = 1 ] && grep -q 'untagged line names no CRC' <<< "$err" &&
  grep -q 'no properly formatted CRC lines found' <<< "$err" || fail "$last: rc $rc, '$err'"
last="-c missing list"; run -c nolist
[ "$rc" = 1 ] && grep -q 'nolist: No such file' <<< "$err" || fail "$last: rc $rc, '$err'"

# Write errors: status 1 and a message, for results, help and check reports.
for args in "-a crc24a s.txt" "s.txt" "--help" "--version" "-a CRC-32/BZIP2 -c untagged.lst"; do
  # shellcheck disable=SC2086
  "$tool" $args > /dev/full 2> err; rc=$?
  [ "$rc" = 1 ] && grep -q 'write error: No space left on device' err || fail "$args >/dev/full: rc $rc, '$(cat err)'"
done

# The progress bar: on a terminal for an input that takes over a second,
# never when stderr is not a terminal (every run above checked an empty
# stderr or its exact messages).
if command -v script >/dev/null; then
  head -c 600000 /dev/zero > zeros
  script -qec "{ head -c 300000 /dev/zero; sleep 1.5; head -c 300000 /dev/zero; } | '$tool' -a crc24a" /dev/null \
    > tty.out 2>&1 < /dev/null
  grep -qa '(standard input) 0\.[0-9] MiB' tty.out && grep -qa "$("$tool" -a crc24a zeros | cut -c1-6)  -" tty.out ||
    fail "no progress bar on a terminal: '$(cat -v tty.out)'"
  { head -c 300000 /dev/zero; sleep 1.5; head -c 300000 /dev/zero; } | "$tool" -a crc24a > /dev/null 2> err
  [ ! -s err ] || fail "progress bar without a terminal: '$(cat -v err)'"
else
  fail "script (util-linux) is missing: the progress bar is not tested"
fi

[ "$status" = 0 ] && echo "options ok"
exit "$status"
