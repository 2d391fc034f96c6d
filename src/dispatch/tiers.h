// The instruction-set tiers, from least to most capable: the one list that
// dispatch, the tests and the benchmarks read.  Adding a tier means a line
// here, its unit in src/kernels/ and its flags in CMake.
#ifndef VEK_DISPATCH_TIERS_H
#define VEK_DISPATCH_TIERS_H

#include <cstddef>
#include <cstdint>

#include "cpu_probe.h"
#include "kernels/kernel_table.h"

namespace vek {

namespace tier_portable { extern const KernelTable kTable; }
namespace tier_pclmul_sse41 { extern const KernelTable kTable; }
namespace tier_pclmul_avx512 { extern const KernelTable kTable; }
namespace tier_vpclmul_avx2 { extern const KernelTable kTable; }
namespace tier_vpclmul_avx512 { extern const KernelTable kTable; }
namespace tier_vpclmul_zen_avx512 { extern const KernelTable kTable; }

// What a tier needs, one bit per feature of the probe.
enum Feature : uint32_t {
    kSse41 = 1u << 0,
    kPclmul = 1u << 1,
    kAvx2 = 1u << 2,    // with the OS's YMM state
    kBmi2 = 1u << 3,
    kAvx512 = 1u << 4,  // F, CD, BW, DQ, VL with the OS's opmask and ZMM state
    kVpclmul = 1u << 5,
    kGfni = 1u << 6,
    // Not an instruction set but a choice among tiers that both run: AMD's
    // AVX-512 cores, whose byte shuffles do not compete with the multiplies.
    kAmd = 1u << 7,
    kVbmi = 1u << 8,
};
// The bits of kind kAmd: they decide which tier the probe picks, never
// whether a tier can run.
inline constexpr uint32_t kModelBits = kAmd;

constexpr uint32_t feature_bits(const vekcore::CpuFeatures& f) {
    return (f.sse41 ? kSse41 : 0u) | (f.pclmul ? kPclmul : 0u) | (f.avx2 ? kAvx2 : 0u) | (f.bmi2 ? kBmi2 : 0u) |
           (f.avx512 ? kAvx512 : 0u) | (f.vpclmul ? kVpclmul : 0u) | (f.gfni ? kGfni : 0u) | (f.amd ? kAmd : 0u) |
           (f.vbmi ? kVbmi : 0u);
}

struct Tier {
    const char* name;
    uint32_t needs;  // every one of these features must be present
    const KernelTable* table;
};

inline constexpr uint32_t kPclmulBase = kSse41 | kPclmul;
inline constexpr uint32_t kAvx512Base = kPclmulBase | kAvx2 | kBmi2 | kAvx512;

inline constexpr Tier kTiers[] = {
    {"portable", 0, &tier_portable::kTable},
    {"pclmul_sse41", kPclmulBase, &tier_pclmul_sse41::kTable},
    {"pclmul_avx512", kAvx512Base, &tier_pclmul_avx512::kTable},
    {"vpclmul_avx2", kPclmulBase | kAvx2 | kBmi2 | kVpclmul, &tier_vpclmul_avx2::kTable},
    {"vpclmul_avx512", kAvx512Base | kVpclmul | kGfni, &tier_vpclmul_avx512::kTable},
    {"vpclmul_zen_avx512", kAvx512Base | kVpclmul | kVbmi | kAmd, &tier_vpclmul_zen_avx512::kTable},
};
inline constexpr std::size_t kTierCount = sizeof(kTiers) / sizeof(kTiers[0]);

// Whether the processor has every instruction set the tier needs.
constexpr bool runs_on(const Tier& t, uint32_t have) { return (t.needs & ~have & ~kModelBits) == 0; }

// The most capable tier that runs with the features `have` and is meant for
// this kind of processor.
constexpr std::size_t best_tier(uint32_t have) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < kTierCount; ++i)
        if ((kTiers[i].needs & ~have) == 0) best = i;
    return best;
}

}  // namespace vek

#endif
