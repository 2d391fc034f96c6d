// Which instruction-set tiers this processor and OS can run, decided from the
// compiler's own CPU checks (__builtin_cpu_supports: libgcc / compiler-rt read
// CPUID and XGETBV themselves) rather than from the library's probe, so a
// fault in the probe or the dispatch cannot also hide in its own oracle.  The
// tiers and their needs are the library's list (src/dispatch/tiers.h).
#ifndef VEKTEST_HOST_TIERS_H
#define VEKTEST_HOST_TIERS_H

#include <cstdint>
#include <string>

namespace vektest {

// The compiler's checks behind each feature of the tier list (AVX-512 and AVX2
// include the OS-enabled register state).
struct HostFeatures {
    bool sse41, pclmul, avx2, bmi2, avx512, vpclmul, gfni, vbmi, amd;
};
HostFeatures host_features();

// The same as the tier list's feature bits (vek::Feature).
uint32_t host_feature_bits();

// False for a name that is not in the list.
bool host_can_run(const std::string& tier);

// The most capable tier the host can run: the one the module must pick.
std::string host_best_tier();

}  // namespace vektest

#endif
