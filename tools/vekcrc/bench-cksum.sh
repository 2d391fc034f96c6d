#!/usr/bin/env bash
# bench-cksum.sh [VEKCRC [SIZE [ROUNDS]]]: vekcrc -a cksum with 1, 2, 4, 8 and
# all available cores against coreutils cksum on one file of SIZE (default
# 1G) random bytes in the page cache.  Each round runs every command once, in
# turn (paired rounds: the machine's load shifts all of a round alike); the
# table gives the median time, the speed-up over cksum's median, and the
# peak RSS.  Both print the same line, which is checked first.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=$(realpath "${1:-build/gcc/vekcrc}")
size=${2:-1G}
rounds=${3:-11}
file=$(mktemp "${TMPDIR:-/tmp}/vekcrc-bench.XXXXXX")
trap 'rm -f "$file"' EXIT
head -c "$size" /dev/urandom > "$file"
cat "$file" > /dev/null  # into the page cache
[ "$("$tool" -a cksum "$file")" = "$(cksum "$file")" ] || { echo "vekcrc and cksum disagree" >&2; exit 1; }
all=$(nproc)
names=(cksum); cmds=("cksum $file")
for j in 1 2 4 8 "$all"; do names+=("-j $j"); cmds+=("$tool -j $j -a cksum $file"); done
echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $all cores available; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "file $size, $rounds rounds"
python3 - "$rounds" "${names[@]}" -- "${cmds[@]}" <<'PY'
import statistics, subprocess, sys, time
rounds = int(sys.argv[1]); rest = sys.argv[2:]; k = rest.index("--")
names, cmds = rest[:k], rest[k + 1:]
times = {n: [] for n in names}
for _ in range(rounds):
    for n, c in zip(names, cmds):
        t = time.perf_counter(); subprocess.run(c.split(), stdout=subprocess.DEVNULL, check=True)
        times[n].append(time.perf_counter() - t)
rss = {}
for n, c in zip(names, cmds):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + c.split(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    rss[n] = int(r.stderr.strip().splitlines()[-1])
base = statistics.median(times["cksum"])
print("%-8s %10s %8s %10s" % ("", "median s", "x cksum", "peak RSS"))
for n in names:
    m = statistics.median(times[n])
    print("%-8s %10.4f %8.2f %7.1f MiB" % (n, m, base / m, rss[n] / 1024))
PY
