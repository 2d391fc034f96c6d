#!/usr/bin/env bash
# mca-fold-loop.sh
#
# Models the library's main folding loops with llvm-mca and prints cycles
# per pass (256 bytes on the 512-bit tier, 128 on the AVX2 tier) for each
# compiler (clang++, g++), each llvm-mca (Debian's llvm-14 and llvm-19;
# missing ones are installed with apt-get) and each processor model.  The
# loops are cut from the compiler's -S output of the tier's unit, compiled
# with that tier's flags: every basic block that a backward conditional jump
# closes and that holds exactly eight vpclmulqdq of the tier's width (one
# pass of four accumulators) within 64 lines (a longer stretch of merge code
# that a jump happens to close is no loop), one per kernel that folds (the
# generic CRC, the built-in constants, the bit windows, the companion's
# 64-bit frame).
#
# Environment: MCA_TIER (vpclmul_avx512, the default, modelled on
# icelake-server and sapphirerapids; or vpclmul_avx2, modelled on znver3),
# MCA_VERSIONS (default "14 19"), MCA_CPUS (default by tier), MCA_CXX
# (default "clang++ g++"), MCA_ITERATIONS (default 1000), MCA_OUT (work
# directory, default a temporary one), MCA_VERBOSE=1 (print each loop and
# llvm-mca's bottleneck analysis).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
tier=${MCA_TIER:-vpclmul_avx512}
src=$here/src/kernels/tier_$tier.cpp
versions=${MCA_VERSIONS:-14 19}
compilers=${MCA_CXX:-clang++ g++}
iterations=${MCA_ITERATIONS:-1000}
# The tier's flags, as CMakeLists.txt gives them (with g++'s own tuning).
common=(-std=c++17 -O3 -DNDEBUG -I"$here/include" -I"$here/src")
case $tier in
  vpclmul_avx512)
    flags=("${common[@]}" -mavx512f -mavx512cd -mavx512bw -mavx512dq -mavx512vl -mavx2 -mbmi -mbmi2 -mpclmul
      -mvpclmulqdq -mgfni)
    reg=zmm pass=256 cpus=${MCA_CPUS:-icelake-server sapphirerapids} ;;
  vpclmul_avx2)
    flags=("${common[@]}" -msse4.1 -mpclmul -mavx2 -mbmi2 -mvpclmulqdq)
    reg=ymm pass=128 cpus=${MCA_CPUS:-znver3} ;;
  *) echo "mca-fold-loop: MCA_TIER is vpclmul_avx512 or vpclmul_avx2" >&2; exit 2 ;;
esac
gnu_flags=(-fno-code-hoisting -mno-avx256-split-unaligned-load -mno-avx256-split-unaligned-store)
[ $# -eq 0 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }

need_pkgs=()
for v in $versions; do
  command -v "llvm-mca-$v" >/dev/null || need_pkgs+=("llvm-$v")
done
for c in $compilers; do
  command -v "$c" >/dev/null || case $c in clang++) need_pkgs+=(clang) ;; g++) need_pkgs+=(g++) ;; esac
done
if [ ${#need_pkgs[@]} -gt 0 ]; then
  echo "installing: ${need_pkgs[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need_pkgs[@]}" >&2
fi

if [ -n "${MCA_OUT:-}" ]; then
  out=$MCA_OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

# extract_loops FILE.s DIR: DIR/loop_N.s for every block closed by a backward
# conditional jump that holds exactly eight vpclmulqdq on $reg registers.
extract_loops() {
  awk -v dir="$2" -v reg="$reg" '
    /^[A-Za-z_][A-Za-z0-9_.$]*:/ { fn = substr($1, 1, length($1) - 1); n = 0; delete seen; next }
    { line[++n] = $0 }
    /^\.L[A-Za-z0-9_]+:/ { seen[substr($1, 1, index($1, ":") - 1)] = n }
    $1 ~ /^j[a-z]+$/ && $1 != "jmp" && ($2 in seen) {
      muls = 0
      for (i = seen[$2] + 1; i <= n; ++i) if (line[i] ~ ("vpclmul.*" reg)) ++muls
      if (muls == 8 && n - seen[$2] <= 64) {
        f = dir "/loop_" (++count) ".s"
        print "loop_" count, fn > (dir "/functions.txt")
        for (i = seen[$2] + 1; i <= n; ++i) if (line[i] !~ /^[ \t]*($|[.#])/) print line[i] > f
        close(f)
      }
    }
  ' "$1"
}

declare -A cycles models
variants=()
for c in $compilers; do
  d=$out/$c
  mkdir -p "$d"
  extra=()
  [ "$c" = g++ ] && extra=("${gnu_flags[@]}")
  "$c" "${flags[@]}" "${extra[@]}" -S -o "$d/tier.s" "$src"
  extract_loops "$d/tier.s" "$d"
  ls "$d"/loop_*.s >/dev/null 2>&1 || { echo "mca-fold-loop: $c: no $pass-byte folding loop found" >&2; exit 1; }
  for f in "$d"/loop_*.s; do
    name=$(basename "$f" .s)
    [[ " ${variants[*]-} " == *" $name "* ]] || variants+=("$name")
    for v in $versions; do
      for cpu in $cpus; do
        report=$d/$name.mca-$v.$cpu.txt
        "llvm-mca-$v" -mtriple=x86_64-unknown-linux-gnu -mcpu="$cpu" -iterations="$iterations" \
          -bottleneck-analysis "$f" >"$report" 2>&1
        total=$(awk '/^Total Cycles:/ { print $3 }' "$report")
        iters=$(awk '/^Iterations:/ { print $2 }' "$report")
        cycles[$c,$name,$v,$cpu]=$(awk -v t="$total" -v i="$iters" 'BEGIN { printf "%.2f", t / i }')
        # Which scheduling model the name selected: an older llvm-mca maps
        # sapphirerapids onto the Skylake-server model.
        model=$(awk '/^Resources:/ { getline; sub(/^\[0\][ \t]*- /, ""); sub(/(Divider|Port).*/, ""); print; exit }' "$report")
        models[$v,$cpu]=$model
        if [ "${MCA_VERBOSE:-0}" = 1 ]; then
          echo "=== $c $name llvm-mca-$v $cpu"
          cat "$f"
          sed -n '/^Cycles with backend pressure/,/^$/p;/^Resource pressure per iteration/,/^$/p' "$report"
        fi
      done
    done
  done
done

printf '\nllvm-mca cycles per %s bytes, tier %s (%s iterations of the loop block)\n\n' "$pass" "$tier" "$iterations"
header="| loop | compiler |"
rule="|---|---|"
for v in $versions; do
  for cpu in $cpus; do
    header+=" mca-$v $cpu |"
    rule+="---|"
  done
done
echo "$header"
echo "$rule"
for name in "${variants[@]}"; do
  for c in $compilers; do
    row="| ${name} | $c |"
    for v in $versions; do
      for cpu in $cpus; do row+=" ${cycles[$c,$name,$v,$cpu]:--} |"; done
    done
    echo "$row"
  done
done
echo
echo "The loops, as g++ names their functions:"
if [ -f "$out/g++/functions.txt" ]; then
  while read -r loop fn; do
    printf '  %s  %s\n' "$loop" "$(c++filt "$fn" | sed -E 's/vek::\(anonymous namespace\):://g; s/\(unsigned char const\*.*//')"
  done < "$out/g++/functions.txt"
fi
echo
for v in $versions; do
  for cpu in $cpus; do
    echo "llvm-mca-$v -mcpu=$cpu schedules with the ${models[$v,$cpu]:-?} model"
  done
done

