// The instruction-set tiers, from least to most capable: the one list that
// dispatch, the tests, the benchmarks and the build read.  CMake reads each
// line of kTiers (its name and its needs, written as a plain | of features),
// compiles src/kernels/tier_<name>.cpp with the flags of those needs alone and
// checks the object against them (tests/check_isa.sh).  Adding a tier means
// its extern declaration and line here and its unit; a feature no tier needed
// before also needs its probe field, its bit and name below and its flags in
// CMakeLists.txt.
#ifndef VEK_DISPATCH_TIERS_H
#define VEK_DISPATCH_TIERS_H

#include <cstddef>
#include <cstdint>

#include "cpu_probe.h"
#include "kernels/kernel_table.h"

namespace vek {

// Each carry-less tier also has the companion's 64-bit-frame kernels, kFold64,
// and every tier packs one-bit-per-byte rows for it (PackBitsFn).
namespace tier_portable { extern const KernelTable kTable; bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out); }
namespace tier_pclmul_sse41 { extern const KernelTable kTable; extern const Fold64Table kFold64; bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out); }
namespace tier_pclmul_avx512 { extern const KernelTable kTable; extern const Fold64Table kFold64; bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out); }
namespace tier_vpclmul_avx2 { extern const KernelTable kTable; extern const Fold64Table kFold64; bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out); }
namespace tier_vpclmul_avx512 { extern const KernelTable kTable; extern const Fold64Table kFold64; bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out); }
namespace tier_vpclmul_zen_avx512 { extern const KernelTable kTable; extern const Fold64Table kFold64; bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out); }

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
    kVbmi = 1u << 8,  // AVX512_VBMI (VPERMB), with the AVX-512 state
};
// Bit i's name, as CMake and tests/check_isa.sh spell it (the enumerator's
// name without its k, in lower case).
inline constexpr const char* kFeatureNames[] = {"sse41",   "pclmul", "avx2", "bmi2", "avx512",
                                                "vpclmul", "gfni",   "amd",  "vbmi"};
inline constexpr std::size_t kFeatureCount = sizeof(kFeatureNames) / sizeof(kFeatureNames[0]);
static_assert(kVbmi == 1u << (kFeatureCount - 1), "a name for every feature bit");
// The bits of kind kAmd: they decide which tier the probe picks, never
// whether a tier can run.
inline constexpr uint32_t kModelBits = kAmd;

constexpr uint32_t feature_bits(const vekcore::CpuFeatures& f) {
    return (f.sse41 ? kSse41 : 0u) | (f.pclmul ? kPclmul : 0u) | (f.avx2 ? kAvx2 : 0u) | (f.bmi2 ? kBmi2 : 0u) |
           (f.avx512 ? kAvx512 : 0u) | (f.vpclmul ? kVpclmul : 0u) | (f.gfni ? kGfni : 0u) |
           (f.amd ? kAmd : 0u) | (f.vbmi ? kVbmi : 0u);
}

struct Tier {
    const char* name;
    uint32_t needs;  // every one of these features must be present
    const KernelTable* table;
};

// clang-format off
inline constexpr Tier kTiers[] = {
    {"portable", 0, &tier_portable::kTable},
    {"pclmul_sse41", kSse41 | kPclmul, &tier_pclmul_sse41::kTable},
    {"pclmul_avx512", kSse41 | kPclmul | kAvx2 | kBmi2 | kAvx512, &tier_pclmul_avx512::kTable},
    {"vpclmul_avx2", kSse41 | kPclmul | kAvx2 | kBmi2 | kVpclmul, &tier_vpclmul_avx2::kTable},
    {"vpclmul_avx512", kSse41 | kPclmul | kAvx2 | kBmi2 | kAvx512 | kVpclmul | kGfni, &tier_vpclmul_avx512::kTable},
    {"vpclmul_zen_avx512", kSse41 | kPclmul | kAvx2 | kBmi2 | kAvx512 | kVpclmul | kAmd | kVbmi, &tier_vpclmul_zen_avx512::kTable},
};
// clang-format on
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
