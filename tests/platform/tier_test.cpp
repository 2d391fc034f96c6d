// The tier the module picks by itself, and the probe it picks by, against the
// compiler's own CPU checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cpu_probe.h"
#include "dispatch/dispatch.h"
#include "platform/host_tiers.h"

namespace {

// Under emulation the CTest case names the model's tier in VEK_EXPECT_TIER;
// the compiler's checks must name the same one, or the guest is not the
// processor the case claims.  Natively the compiler's checks decide.
TEST(ActiveTier, IsTheMostCapableTheProcessorRuns) {
    const std::string host = vektest::host_best_tier();
    const char* env = std::getenv("VEK_EXPECT_TIER");
    const std::string want = env != nullptr ? env : host;
    EXPECT_EQ(host, want) << "the compiler's CPU checks disagree with the expected tier";
    EXPECT_EQ(vek::active_tier_name(), want);
}

// Every field of the probe.  libgcc reports VPCLMULQDQ only with the
// OS-enabled YMM state, the probe the bare CPUID bit: they must agree where
// the state is there.
TEST(CpuProbe, AgreesWithTheCompilersChecks) {
    const vekcore::CpuFeatures p = vekcore::probe_cpu();
    const vektest::HostFeatures h = vektest::host_features();
    EXPECT_EQ(p.sse41, h.sse41);
    EXPECT_EQ(p.pclmul, h.pclmul);
    EXPECT_EQ(p.avx2, h.avx2);
    EXPECT_EQ(p.bmi2, h.bmi2);
    EXPECT_EQ(p.avx512, h.avx512);
    EXPECT_EQ(p.vpclmul && p.avx2, h.vpclmul && h.avx2);
    EXPECT_EQ(p.gfni, h.gfni);
    EXPECT_EQ(p.avx512 && p.vbmi, h.avx512 && h.vbmi);
}

}  // namespace
