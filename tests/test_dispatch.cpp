// The tier choice: every row of the decision over synthetic CPUID words (the
// features the probe reads from them, then the tier those features allow),
// and the tier list's own order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cpu_probe.h"
#include "dispatch/dispatch.h"
#include "dispatch/tiers.h"
#include "platform/host_tiers.h"

namespace {

using vekcore::CpuidWords;

// CPUID words of a processor with the named features, the OS having enabled
// the register state given by xcr0.
constexpr uint32_t kEcx1Pclmul = 1u << 1, kEcx1Sse41 = 1u << 19, kEcx1Osxsave = 1u << 27, kEcx1Avx = 1u << 28;
constexpr uint32_t kEbx7Avx2 = 1u << 5, kEbx7Bmi2 = 1u << 8;
constexpr uint32_t kEbx7Avx512 = (1u << 16) | (1u << 17) | (1u << 28) | (1u << 30) | (1u << 31);  // F DQ CD BW VL
constexpr uint32_t kEcx7Vpclmul = 1u << 10, kEcx7Gfni = 1u << 8, kEcx7Vbmi = 1u << 1;
constexpr uint64_t kXcr0Ymm = 0x7, kXcr0Zmm = 0xE7;

// "AuthenticAMD": leaf 0's EBX, EDX, ECX.
constexpr uint32_t kAuth = 0x68747541, kEnti = 0x69746E65, kCamd = 0x444D4163;

constexpr uint32_t kClmulCpu = kEcx1Pclmul | kEcx1Sse41;
constexpr uint32_t kAvxCpu = kClmulCpu | kEcx1Osxsave | kEcx1Avx;

const char* tier_for(const CpuidWords& w) {
    return vek::kTiers[vek::best_tier(vek::feature_bits(vekcore::decode_cpu(w)))].name;
}

TEST(TierChoice, EveryRowOfTheDecision) {
    struct Row {
        const char* what;
        CpuidWords words;
        const char* tier;
    };
    const Row rows[] = {
        {"no CPUID leaf 1", {0, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2, kEcx7Vpclmul, kXcr0Ymm}, "portable"},
        {"Core 2: SSE4.1, no PCLMULQDQ", {7, kEcx1Sse41, 0, 0, 0}, "portable"},
        {"PCLMULQDQ without SSE4.1", {7, kEcx1Pclmul, 0, 0, 0}, "portable"},
        {"Westmere: PCLMULQDQ and SSE4.1", {11, kClmulCpu, 0, 0, 0}, "pclmul_sse41"},
        {"leaf 7 missing", {6, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2, kEcx7Vpclmul, kXcr0Ymm}, "pclmul_sse41"},
        {"Haswell: AVX2, no VPCLMULQDQ", {13, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2, 0, kXcr0Ymm}, "pclmul_sse41"},
        {"Zen 3: AVX2 and VPCLMULQDQ", {16, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2, kEcx7Vpclmul, kXcr0Ymm}, "vpclmul_avx2"},
        {"VPCLMULQDQ without AVX2", {16, kAvxCpu, kEbx7Bmi2, kEcx7Vpclmul, kXcr0Ymm}, "pclmul_sse41"},
        {"VPCLMULQDQ and AVX2 without BMI2", {16, kAvxCpu, kEbx7Avx2, kEcx7Vpclmul, kXcr0Ymm}, "pclmul_sse41"},
        {"VPCLMULQDQ and AVX2, YMM state off", {16, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2, kEcx7Vpclmul, 0x3},
         "pclmul_sse41"},
        {"VPCLMULQDQ and AVX2, no OSXSAVE", {16, kClmulCpu | kEcx1Avx, kEbx7Avx2 | kEbx7Bmi2, kEcx7Vpclmul, kXcr0Ymm},
         "pclmul_sse41"},
        {"Skylake-X: AVX-512, no VPCLMULQDQ", {22, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, 0, kXcr0Zmm},
         "pclmul_avx512"},
        {"Ice Lake: AVX-512, VPCLMULQDQ and GFNI",
         {27, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, kXcr0Zmm},
         "vpclmul_avx512"},
        {"Zen 4 and 5: AMD, AVX-512, VBMI, VPCLMULQDQ and GFNI",
         {16, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni | kEcx7Vbmi, kXcr0Zmm,
          {kAuth, kEnti, kCamd}},
         "vpclmul_zen_avx512"},
        {"AMD, AVX-512, VPCLMULQDQ and GFNI without VBMI",
         {16, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, kXcr0Zmm, {kAuth, kEnti, kCamd}},
         "vpclmul_avx512"},
        {"Sapphire Rapids: AVX-512, VBMI, VPCLMULQDQ and GFNI",
         {32, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni | kEcx7Vbmi, kXcr0Zmm},
         "vpclmul_avx512"},
        {"AMD, AVX-512 and VPCLMULQDQ, ZMM state off",
         {16, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni | kEcx7Vbmi, kXcr0Ymm,
          {kAuth, kEnti, kCamd}},
         "vpclmul_avx2"},
        {"Zen 3: AMD, AVX2 and VPCLMULQDQ",
         {16, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2, kEcx7Vpclmul, kXcr0Ymm, {kAuth, kEnti, kCamd}},
         "vpclmul_avx2"},
        {"AMD vendor words, no CPUID leaf 1", {0, kAvxCpu, 0, 0, 0, {kAuth, kEnti, kCamd}}, "portable"},
        {"AVX-512 and VPCLMULQDQ without GFNI: 256-bit folding",
         {27, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul, kXcr0Zmm},
         "vpclmul_avx2"},
        {"AVX-512, VPCLMULQDQ and GFNI, ZMM state off",
         {27, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, kXcr0Ymm},
         "vpclmul_avx2"},
        {"AVX-512, opmask state alone off",
         {22, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, 0, kXcr0Zmm & ~uint64_t{0x20}}, "pclmul_sse41"},
        {"AVX-512 without VL", {22, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | (kEbx7Avx512 & ~(1u << 31)), 0, kXcr0Zmm},
         "pclmul_sse41"},
        // The AVX-512 tiers need AVX2 and BMI2 as well (their 128-bit code uses
        // VEX blends and BMI2 shifts).
        {"AVX-512 without AVX2", {22, kAvxCpu, kEbx7Bmi2 | kEbx7Avx512, 0, kXcr0Zmm}, "pclmul_sse41"},
        {"AVX-512, VPCLMULQDQ and GFNI without AVX2",
         {27, kAvxCpu, kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, kXcr0Zmm}, "pclmul_sse41"},
        {"AVX-512 without BMI2", {22, kAvxCpu, kEbx7Avx2 | kEbx7Avx512, 0, kXcr0Zmm}, "pclmul_sse41"},
        {"AVX-512, VPCLMULQDQ and GFNI without BMI2",
         {27, kAvxCpu, kEbx7Avx2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, kXcr0Zmm}, "pclmul_sse41"},
        // Each of XCR0's three AVX-512 bits counts: opmask (5), ZMM_Hi256 (6),
        // Hi16_ZMM (7).
        {"AVX-512, XCR0 0x67: Hi16_ZMM state off", {22, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, 0, 0x67},
         "pclmul_sse41"},
        {"AVX-512, XCR0 0xA7: ZMM_Hi256 state off", {22, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, 0, 0xA7},
         "pclmul_sse41"},
        {"AVX-512, VPCLMULQDQ and GFNI, XCR0 0x67",
         {27, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, 0x67}, "vpclmul_avx2"},
        {"AVX-512, VPCLMULQDQ and GFNI, XCR0 0xA7",
         {27, kAvxCpu, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, 0xA7}, "vpclmul_avx2"},
        {"AVX-512 and VPCLMULQDQ without PCLMULQDQ",
         {27, kAvxCpu & ~kEcx1Pclmul, kEbx7Avx2 | kEbx7Bmi2 | kEbx7Avx512, kEcx7Vpclmul | kEcx7Gfni, kXcr0Zmm},
         "portable"},
    };
    for (const Row& r : rows) EXPECT_STREQ(tier_for(r.words), r.tier) << r.what;
}

// The list runs from least to most capable: every tier needs at least what
// some tier before it needs, and the portable tier needs nothing.
TEST(TierChoice, ListRunsFromLeastToMostCapable) {
    EXPECT_EQ(vek::kTiers[0].needs, 0u);
    EXPECT_STREQ(vek::kTiers[0].name, "portable");
    for (std::size_t i = 1; i < vek::kTierCount; ++i) {
        bool extends = false;
        for (std::size_t j = 0; j < i; ++j)
            extends = extends || ((vek::kTiers[j].needs & ~vek::kTiers[i].needs) == 0 &&
                                  vek::kTiers[j].needs != vek::kTiers[i].needs);
        EXPECT_TRUE(extends) << vek::kTiers[i].name;
        for (std::size_t j = 0; j < i; ++j) EXPECT_STRNE(vek::kTiers[i].name, vek::kTiers[j].name);
    }
}

// By itself (nothing forced) the module runs the tier the compiler's own CPU
// checks allow (under emulation, the one the model must get), and publishes
// it once.
TEST(TierChoice, TheModulePicksTheBestTierByItself) {
    const char* env = std::getenv("VEK_EXPECT_TIER");
    const std::string want = env != nullptr ? env : vektest::host_best_tier();
    vek::reset_tier_for_testing();
    const vek::KernelTable* t = &vek::kernels();
    EXPECT_STREQ(vek::active_tier_name(), want.c_str());
    EXPECT_EQ(vek::g_kernels.load(), t);
    EXPECT_EQ(&vek::kernels(), t);
}

// The build reads the list from tiers.h to compile each tier unit with the
// flags of its needs: it must have read every line, as the compiler did.
TEST(TierChoice, TheBuildReadsTheWholeList) {
    std::string compiled;
    for (const vek::Tier& t : vek::kTiers) {
        if (!compiled.empty()) compiled += ' ';
        compiled += std::string(t.name) + ':';
        bool first = true;
        for (std::size_t f = 0; f < vek::kFeatureCount; ++f) {
            if ((t.needs & (1u << f)) == 0) continue;
            if (!first) compiled += ',';
            compiled += vek::kFeatureNames[f];
            first = false;
        }
        EXPECT_EQ(t.needs >> vek::kFeatureCount, 0u) << t.name << " needs a feature without a name";
    }
    EXPECT_EQ(std::string(VEK_TIERS_AS_READ), compiled);
}

}  // namespace
