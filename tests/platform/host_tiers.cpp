#include "platform/host_tiers.h"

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
    return f;
}

bool host_can_run(const std::string& tier) {
    const HostFeatures f = host_features();
    const bool clmul = f.pclmul && f.sse41;
    const bool avx512 = clmul && f.avx512 && f.avx2 && f.bmi2;
    if (tier == "portable") return true;
    if (tier == "pclmul_sse41") return clmul;
    if (tier == "pclmul_avx512") return avx512;
    if (tier == "vpclmul_avx2") return clmul && f.avx2 && f.bmi2 && f.vpclmul;
    if (tier == "vpclmul_avx512") return avx512 && f.vpclmul && f.gfni;
    if (tier == "vpclmul_zen_avx512") return avx512 && f.vpclmul && f.vbmi;
    return false;
}

std::string host_best_tier() {
    __builtin_cpu_init();
    const bool amd = __builtin_cpu_is("amd") != 0;
    std::string best;
    for (const char* t : kTierNames)
        if (host_can_run(t) && (amd || std::string(t) != "vpclmul_zen_avx512")) best = t;
    return best;
}

}  // namespace vektest
