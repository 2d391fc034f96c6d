#!/usr/bin/env bash
# Builds and runs every test configuration, each in its own directory under
# build/:
#   gcc       g++, and the suite and the shipped module on emulated processor
#             models under Bochs (tools/emu/run-emu: Penryn, Haswell,
#             Skylake-X, Tiger Lake, Tiger Lake without OS ZMM state)
#   clang     clang++
#   sanitize  g++ with AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan      g++ with ThreadSanitizer (the first-call race among others)
#   fuzz      the libFuzzer targets (clang, ASan+UBSan), a bounded time each
#   windows   the MinGW-w64 cross build, its tests under wine (test-windows.sh)
# Every option is given explicitly at each configure (a cache made with another
# compiler is dropped first), so a build directory touched by hand comes back
# to the same tests.  After each CTest run the cases the configuration must
# have are checked by name: a configuration, a processor model or a case that
# did not run is a failure, as is the skip of a tier the processor can run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
summary=()

# Cases every Linux configuration has.
linux_cases=(isa_separation vekcrc_check_string module_real_features first_call_race
             'ActiveTier\.IsTheMostCapableTheProcessorRuns' 'CpuProbe\.AgreesWithTheCompilersChecks'
             'Version\..*' 'TierChoice\..*' 'Routing\..*'
             'AllTiers/GenericKernels\.MatchReferenceAtTheWindowSeams/.*'
             'AllTiers/GenericKernels\.MatchReferenceAtEveryOffset/.*'
             'AllTiers/GenericKernels\.StayInsideAtAPagesFirstAndLastBytes/.*'
             'AllTiers/GenericKernels\.ReadOnlyTheRecordsBytes/.*'
             'AllPaths/Fixed1uPaths\.MatchesReferenceAtTheWindowSeams/.*'
             'AllPaths/Fixed1uPaths\.FieldKernelsWriteTheWindowKernelsCrc/.*'
             vekany_symbols 'CompanionCatalogue\..*' 'CompanionArguments\..*' 'CompanionRecord\..*'
             'Tiers/CompanionTier\..*' 'CompanionExtremes\..*' 'CompanionDispatch\..*'
             'Tiers/CompanionTier\.BitRowsEqualTheReference/.*' 'CompanionBitRows\..*'
             'Tiers/CompanionTier\.BitPackerEqualsPackingByHand/.*'
             'Tiers/CompanionTier\.BitRowsEveryLengthAndEveryBadPosition/.*'
             'Tiers/CompanionRouting\..*'
             vekany_first_call_race)
emu_cases=()
for m in penryn haswell skylake_x tigerlake tigerlake_no_zmm; do emu_cases+=("emu_${m}_suite" "emu_${m}_module"); done
for m in penryn haswell tigerlake_no_zmm; do emu_cases+=("emu_${m}_companion"); done
emu_cases+=(emu_tigerlake_bit_packer)

# run NAME CXX CC "EXPECTED CASES..." "CTEST ARGS..." CMAKE-ARGS...
run() {
  local name=$1 cxx=$2 cc=$3 expect=$4 ctest_args=$5; shift 5
  local dir=build/$name start=$SECONDS
  echo "=== $name"
  local cache=$dir/CMakeCache.txt
  if [ -f "$cache" ] && [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")" != "$(command -v "$cxx")" ]; then
    rm -rf "$cache" "$dir/CMakeFiles"  # another compiler: CMake would drop the options below
  fi
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # shellcheck disable=SC2086
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --output-junit ctest-results.xml $ctest_args
  # shellcheck disable=SC2086
  summary+=("$(bash scripts/expect-cases.sh "$name" "$dir/ctest-results.xml" $expect), $((SECONDS - start)) s")
}

# The g++ configuration alone runs the extremes, the Python module and the
# installed package, beside the emulated models.
gcc_cases=('Extremes\..*' python_module package_install vekcrc_catalogue vekcrc_options vekcrc_stream vekcrc_sparse vekcrc_sums vekcrc_parallel
           'Combine\..*' combine_header_c 'Catalogue\.EveryNameGivesItsCheckValue' 'Catalogue\.TheToolsOwnNames')
run gcc g++ gcc "${linux_cases[*]} module_symbols ${gcc_cases[*]} ${emu_cases[*]}" "" \
  -DVEK_SANITIZE=OFF -DVEK_EMULATED_TESTS=ON -DVEK_BENCH=ON
run clang clang++ clang "${linux_cases[*]} module_symbols" "" \
  -DVEK_SANITIZE=OFF -DVEK_EMULATED_TESTS=OFF -DVEK_BENCH=OFF
run sanitize g++ gcc "${linux_cases[*]} module_symbols" "" \
  -DVEK_SANITIZE=address -DVEK_EMULATED_TESTS=OFF -DVEK_BENCH=OFF
# module_symbols checks the exports everywhere, the imports (no C++ runtime)
# outside the sanitizer builds, whose runtimes bring their own.
run tsan g++ gcc "${linux_cases[*]} module_symbols" "" \
  -DVEK_SANITIZE=thread -DVEK_EMULATED_TESTS=OFF -DVEK_BENCH=OFF
start=$SECONDS
echo "=== fuzz (clang: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, ${VEK_FUZZ_SECONDS:-20} s a target)"
cmake -S tests/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVEK_FUZZ_SECONDS="${VEK_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --output-junit ctest-results.xml
cat build/fuzz/runs/*/summary
summary+=("$(bash scripts/expect-cases.sh fuzz build/fuzz/ctest-results.xml \
  fuzz_fixed_8u fuzz_fixed_1u fuzz_generic_8u fuzz_gen_optpoly fuzz_any), $((SECONDS - start)) s")
start=$SECONDS
bash scripts/test-windows.sh
summary+=("$(bash scripts/expect-cases.sh windows build/windows/ctest-results.xml \
  vekez4_tests windows_load_module windows_module_surface isa_separation windows_vector_stack \
  vekany_tests vekany_dll_surface), $((SECONDS - start)) s")
echo "=== summary"
printf '%s\n' "${summary[@]}"
echo "=== all test configurations passed"
