#!/usr/bin/env bash
# mca-fold-loop.sh [--check [RUNNER...]]
#
# Models the 512-bit folding loop with llvm-mca and prints cycles per 256
# bytes for each variant in tools/mca/fold_loop_avx512.cpp, each compiler
# (clang++, g++), each llvm-mca (Debian's llvm-14 and llvm-19; missing ones are
# installed with apt-get) and each processor model (icelake-server,
# sapphirerapids).  The loop's basic block is cut from the compiler's -S
# output: the block from the label a backward conditional jump goes to, down
# to that jump.
#
# With --check it also builds tools/mca/gfni_fold_check (static) and runs it,
# natively or under RUNNER (an AVX-512 + VPCLMULQDQ + GFNI emulator command,
# e.g. a Bochs wrapper); that program needs AVX-512 F/BW/VL, VPCLMULQDQ and
# GFNI.  Under Debian's Bochs 2.7 put tools/mca/bochs-gfni-fix.sh's bochs-bin
# first in PATH (the stock one complements every GF2P8AFFINEQB result bit; the
# program notices and compensates, but then does not run the hardware form).
#
# Environment: MCA_VERSIONS (default "14 19"), MCA_CPUS (default
# "icelake-server sapphirerapids"), MCA_CXX (default "clang++ g++"),
# MCA_ITERATIONS (default 1000), MCA_OUT (work directory, default a temporary
# one), MCA_VERBOSE=1 (print each loop and llvm-mca's bottleneck analysis).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
src=$here/tools/mca/fold_loop_avx512.cpp
versions=${MCA_VERSIONS:-14 19}
cpus=${MCA_CPUS:-icelake-server sapphirerapids}
compilers=${MCA_CXX:-clang++ g++}
iterations=${MCA_ITERATIONS:-1000}
# The AVX-512 + VPCLMULQDQ tier's flags, plus GFNI.
flags=(-std=c++17 -O2 -Wall -Wextra -Werror -mavx512f -mavx512cd -mavx512bw -mavx512dq -mavx512vl -mpclmul -mavx2
  -mbmi -mbmi2 -mvpclmulqdq -mgfni)

check=0
runner=()
if [ "${1:-}" = --check ]; then
  check=1
  shift
  runner=("$@")
elif [ $# -gt 0 ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi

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

# extract_loops FILE.s DIR: one DIR/FUNCTION.s per function that has a loop,
# holding the instructions of its last backward-jump block.
extract_loops() {
  awk -v dir="$2" '
    function flush() {
      if (fn != "" && lo > 0) {
        f = dir "/" fn ".s"
        printf "" > f
        for (i = lo; i <= hi; ++i) if (line[i] !~ /^[ \t]*($|[.#])/) print line[i] > f
        close(f)
      }
    }
    /^[A-Za-z_][A-Za-z0-9_]*:/ { flush(); fn = substr($1, 1, length($1) - 1); n = 0; lo = 0; delete seen; next }
    fn == "" { next }
    { line[++n] = $0 }
    /^\.L[A-Za-z0-9_]+:/ { seen[substr($1, 1, index($1, ":") - 1)] = n }
    $1 ~ /^j[a-z]+$/ && $1 != "jmp" && ($2 in seen) { lo = seen[$2] + 1; hi = n }
    END { flush() }
  ' "$1"
}

declare -A cycles models
variants=()
for c in $compilers; do
  d=$out/$c
  mkdir -p "$d"
  "$c" "${flags[@]}" -S -o "$d/loops.s" "$src"
  extract_loops "$d/loops.s" "$d"
  for f in "$d"/fold_*.s; do
    name=$(basename "$f" .s)
    [[ " ${variants[*]-} " == *" $name "* ]] || variants+=("$name")
    bytes=${name##*_}
    # Two multiplies per 64 bytes: the block is exactly one pass.
    muls=$(grep -c vpclmulqdq "$f" || true)
    if [ "$muls" != $((bytes / 32)) ]; then
      echo "mca-fold-loop: $c: the loop block of $name has $muls vpclmulqdq, expected $((bytes / 32))" >&2
      exit 1
    fi
    for v in $versions; do
      for cpu in $cpus; do
        report=$d/$name.mca-$v.$cpu.txt
        "llvm-mca-$v" -mtriple=x86_64-unknown-linux-gnu -mcpu="$cpu" -iterations="$iterations" \
          -bottleneck-analysis "$f" >"$report" 2>&1
        total=$(awk '/^Total Cycles:/ { print $3 }' "$report")
        iters=$(awk '/^Iterations:/ { print $2 }' "$report")
        cycles[$c,$name,$v,$cpu]=$(awk -v t="$total" -v i="$iters" -v b="$bytes" 'BEGIN { printf "%.2f", t / i * 256 / b }')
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

printf '\nllvm-mca cycles per 256 bytes (%s iterations of the loop block)\n\n' "$iterations"
header="| variant | compiler |"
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
    row="| ${name#fold_} | $c |"
    for v in $versions; do
      for cpu in $cpus; do row+=" ${cycles[$c,$name,$v,$cpu]:--} |"; done
    done
    echo "$row"
  done
done
echo
for v in $versions; do
  for cpu in $cpus; do
    echo "llvm-mca-$v -mcpu=$cpu schedules with the ${models[$v,$cpu]:-?} model"
  done
done

if [ $check = 1 ]; then
  bin=$out/gfni_fold_check
  g++ "${flags[@]}" -static -I"$here/include" -I"$here/src" -o "$bin" "$here/tools/mca/gfni_fold_check.cpp"
  echo
  echo "running gfni_fold_check${runner[*]:+ under ${runner[*]}}"
  "${runner[@]}" "$bin"
fi
