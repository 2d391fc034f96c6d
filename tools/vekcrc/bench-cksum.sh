#!/usr/bin/env bash
# bench-cksum.sh [VEKCRC [SIZE]]: vekcrc against cksum (coreutils) on one file
# of SIZE (default 1G) random bytes in the page cache, side by side.  Uses
# hyperfine when it is installed, else ten runs of each under `time`.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/gcc/vekcrc}
size=${2:-1G}
file=$(mktemp "${TMPDIR:-/tmp}/vekcrc-bench.XXXXXX")
trap 'rm -f "$file"' EXIT
head -c "$size" /dev/urandom > "$file"
cat "$file" > /dev/null  # into the page cache
cmds=("cksum $file" "$tool -a CRC-32/CKSUM $file" "$tool -a crc24a $file" "$tool $file")
if command -v hyperfine > /dev/null; then
  hyperfine -N -w 2 -r 20 "${cmds[@]}"
else
  for c in "${cmds[@]}"; do
    echo "== $c"
    # shellcheck disable=SC2086
    time (for _ in 1 2 3 4 5 6 7 8 9 10; do $c > /dev/null; done)
  done
fi
