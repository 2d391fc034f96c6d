// Which instruction-set tiers this processor and OS can run, decided from the
// compiler's own CPU checks (__builtin_cpu_supports: libgcc / compiler-rt read
// CPUID and XGETBV themselves) rather than from the library's probe, so a
// fault in the probe or the dispatch cannot also hide in its own oracle.
#ifndef VEKTEST_HOST_TIERS_H
#define VEKTEST_HOST_TIERS_H

#include <string>
#include <vector>

namespace vektest {

// The compiler's checks behind each tier (AVX-512 and AVX2 include the
// OS-enabled register state).
struct HostFeatures {
    bool sse41, pclmul, avx2, bmi2, avx512, vpclmul, gfni, vbmi;
};
HostFeatures host_features();

// The tiers, least to most capable.
inline const char* const kTierNames[] = {"portable",     "pclmul_sse41",   "pclmul_avx512",
                                         "vpclmul_avx2", "vpclmul_avx512", "vpclmul_zen_avx512"};

bool host_can_run(const std::string& tier);

// The most capable tier the host can run, of the two 512-bit variants the
// one for its vendor: the one the module must pick.
std::string host_best_tier();

}  // namespace vektest

#endif
