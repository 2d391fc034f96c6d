/*
 * Turns the compiler's CPU checks into flags, packs them into the tier list's bits, and calls a
 * tier runnable when its needs, less the host's bits, leave zero.
 */
#include "platform/host_tiers.h"

#include "dispatch/tiers.h"

namespace vektest {

HostFeatures host_features() {
    __builtin_cpu_init();
    HostFeatures f;
    f.sse41 = __builtin_cpu_supports("sse4.1") != 0;
    f.pclmul = __builtin_cpu_supports("pclmul") != 0;
    f.avx2 = __builtin_cpu_supports("avx2") != 0;
    f.bmi2 = __builtin_cpu_supports("bmi2") != 0;
    f.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl");
    f.vpclmul = __builtin_cpu_supports("vpclmulqdq") != 0;
    f.gfni = __builtin_cpu_supports("gfni") != 0;
    f.vbmi = __builtin_cpu_supports("avx512vbmi") != 0;
    f.amd = __builtin_cpu_is("amd") != 0;
    return f;
}

uint32_t host_feature_bits() {
    const HostFeatures f = host_features();
    return (f.sse41 ? vek::kSse41 : 0u) | (f.pclmul ? vek::kPclmul : 0u) | (f.avx2 ? vek::kAvx2 : 0u) |
           (f.bmi2 ? vek::kBmi2 : 0u) | (f.avx512 ? vek::kAvx512 : 0u) | (f.vpclmul ? vek::kVpclmul : 0u) |
           (f.gfni ? vek::kGfni : 0u) | (f.vbmi ? vek::kVbmi : 0u) | (f.amd ? vek::kAmd : 0u);
}

// The vendor bit chooses among tiers and never decides whether one runs.
bool host_can_run(const std::string& tier) {
    // With needs of kAvx2 | kAmd, a host that has AVX2 but another vendor leaves zero here and can
    // run the tier, though host_best_tier would pass it over.
    for (const vek::Tier& t : vek::kTiers)
        if (tier == t.name) return (t.needs & ~vek::kAmd & ~host_feature_bits()) == 0;
    return false;
}

std::string host_best_tier() {
    std::string best;
    // The last fit wins, so the list must run from least to most capable; no fit gives an empty
    // string.
    for (const vek::Tier& t : vek::kTiers)
        if ((t.needs & ~host_feature_bits()) == 0) best = t.name;
    return best;
}

}  // namespace vektest
