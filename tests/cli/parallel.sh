#!/usr/bin/env bash
# parallel.sh VEKCRC REF SAMPLE PRELOAD: regular files on several threads.
# The parallel path against -j 1 (the stream) and against cksum at the seams
# of its 256 KiB pieces (sizes k pieces - 1, k pieces, k pieces + 1), with 2,
# 3 and 64 threads (more than chunks), for every kind of CRC at once; a file
# shorter than a piece (chunks of several pieces, beyond 1 GiB, are sparse.sh's); standard input redirected from a file, also from an offset;
# FIFOs and /proc files (size 0 with contents) stay streaming; a file that
# shrinks or grows while it is read is an error, not a CRC; peak memory with
# 64 threads; the progress bar on a terminal.
set -uo pipefail
tool=$1 sample=$3 preload=$4
# shellcheck source=tests/cli/common.sh
source "$(dirname "$0")/common.sh"
cd "$tmp"
mib=$((1 << 20))
head -c $((6 * mib + 3)) /dev/urandom > pool
# Both bit orders, refin != refout, widths 3 to 64, and cksum's length.
crcs=(-a cksum -a crc16 -a crc24a -a CRC-32/BZIP2 -a gCRC11 -a gCRC6 -a CRC-8/AUTOSAR -p 0x1000000AF:0x12345678
      -a crc32b -a CRC-32/ISCSI -a CRC-64/XZ -a CRC-64/NVME -a CRC-64/WE -a CRC-12/UMTS -a CRC-3/ROHC -a CRC-5/USB
      -p 'width=61 poly=0x123456789ABCDEF init=0x1CAFE xorout=0x55 refin=true refout=false')

piece=$((256 << 10))
sizes=($((piece - 1)) $((piece)) $((2 * piece - 1)))
for k in 2 3 4 5 7 9 16; do sizes+=($((k * piece)) $((k * piece + 1)) $((k * piece - 1))); done
for n in "${sizes[@]}"; do
  head -c "$n" pool > f
  want=$("$tool" -j 1 "${crcs[@]}" f)
  for j in 2 3 64; do
    got=$("$tool" -j "$j" "${crcs[@]}" f) || fail "-j $j on $n bytes failed"
    [ "$got" = "$want" ] || fail "-j $j on $n bytes: '$got' against -j 1 '$want'"
  done
  [ "$("$tool" -j 4 -a cksum f)" = "$(cksum f)" ] || fail "-a cksum -j 4 on $n bytes against cksum"
done
# A reflected CRC in parallel against zlib's.
head -c $((5 * mib + 77)) pool > f
zlib=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' f)
[ "$("$tool" -j 4 -a crc32b f)" = "$zlib  f" ] || fail "-a crc32b -j 4 against zlib.crc32"

# Standard input from a file, from its start and from an offset.
head -c $((5 * mib + 77)) pool > f
[ "$("$tool" -j 4 -a cksum < f)" = "$(cksum < f)" ] || fail "standard input from a file"
got=$( { dd bs=1000 count=1 of=/dev/null status=none; "$tool" -j 4 -a cksum; } < f)
[ "$got" = "$(tail -c +1001 f | cksum)" ] || fail "standard input from offset 1000: $got"
# The stream goes on where the parallel read stopped: at the end.
got=$( { "$tool" -j 4 -a crc24a > /dev/null; wc -c; } < f)
[ "$got" = 0 ] || fail "after a parallel read of standard input $got bytes were left"

# A FIFO and files whose size says nothing stream.
mkfifo fifo
cat f > fifo & "$tool" -j 4 -a cksum fifo > fifo.out; wait
[ "$(cat fifo.out)" = "$(cksum < f | sed 's/$/ fifo/')" ] || fail "FIFO: $(cat fifo.out)"
for p in /proc/version /proc/filesystems; do
  [ "$("$tool" -j 4 -a cksum "$p")" = "$(cksum "$p")" ] || fail "$p: $("$tool" -j 4 -a cksum "$p") against $(cksum "$p")"
done

# A file that changes size while it is read.
head -c $((6 * mib)) pool > moving
for mode in shrink grow; do
  cp moving m
  out=$(VEKCRC_TEST_MODE=$mode VEKCRC_TEST_FILE=m LD_PRELOAD=$preload "$tool" -j 3 -a crc24a m 2>&1 >/dev/null); rc=$?
  [ "$rc" = 1 ] && grep -qE "vekcrc: m: the file (shrank|changed size) while it was read" <<< "$out" ||
    fail "$mode while read: rc $rc, '$out'"
done
out=$(VEKCRC_TEST_MODE=slow VEKCRC_TEST_FILE=x LD_PRELOAD=$preload "$tool" -j 3 -a crc24a moving) &&
  [ "$out" = "$("$tool" -j 1 -a crc24a moving)" ] || fail "the preloaded library changes the CRC of a quiet file"

# Peak memory stays bounded with many threads.
head -c $((200 * mib)) /dev/zero > zeros
if [ -n "${VEKCRC_SANITIZED:-}" ] && [ "$VEKCRC_SANITIZED" != OFF ]; then
  echo "peak RSS not compared: the sanitizers' shadow memory counts in it"
elif [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o rss "$tool" -j 64 "${crcs[@]}" zeros > /dev/null || fail "-j 64 on 200 MiB"
  [ "$(cat rss)" -lt 65536 ] || fail "peak RSS $(cat rss) KiB with -j 64"
else
  fail "/usr/bin/time (package time) is missing: peak memory is not measured"
fi
"$tool" -j 0 f > /dev/null 2>&1; [ $? = 2 ] || fail "-j 0 is no usage error"
"$tool" -j x f > /dev/null 2>&1; [ $? = 2 ] || fail "-j x is no usage error"

# The progress bar covers the parallel path (pieces slowed to 20 ms).
if command -v script > /dev/null; then
  script -qec "VEKCRC_TEST_MODE=slow VEKCRC_TEST_FILE=x LD_PRELOAD=$preload '$tool' -j 2 -a crc24a zeros" /dev/null \
    > tty.out 2>&1 < /dev/null
  grep -qa 'zeros \[#*\.*\] *[0-9]*% of 200.0 MiB' tty.out && grep -qa "$("$tool" -a crc24a zeros)" tty.out ||
    fail "no progress bar for the parallel path: '$(tr '\r' '\n' < tty.out | tail -3)'"
else
  fail "script (util-linux) is missing: the progress bar is not tested"
fi

[ "$status" = 0 ] && echo "parallel ok"
exit "$status"
