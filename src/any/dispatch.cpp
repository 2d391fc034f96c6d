#include "any/dispatch.h"

#include "any/run.h"

#include <array>
#include <iterator>
#include <utility>

#include "cpu_probe.h"

namespace vek::any {

namespace {

// The companion's own kernels of each tier, by the tier's name (not by
// comparing addresses, which is no constant expression under a sanitizer):
// the 64-bit frame's, which only the carry-less tiers have, and the packer of
// one-bit-per-byte rows, which every tier has.
struct CompanionOf {
    const char* tier;
    const Fold64Table* fold64;
    PackBitsFn pack;
};
constexpr CompanionOf kCompanion[] = {
    {"portable", nullptr, &tier_portable::pack_bits},
    {"pclmul_sse41", &tier_pclmul_sse41::kFold64, &tier_pclmul_sse41::pack_bits},
    {"pclmul_avx512", &tier_pclmul_avx512::kFold64, &tier_pclmul_avx512::pack_bits},
    {"vpclmul_avx2", &tier_vpclmul_avx2::kFold64, &tier_vpclmul_avx2::pack_bits},
    {"vpclmul_avx512", &tier_vpclmul_avx512::kFold64, &tier_vpclmul_avx512::pack_bits},
    {"vpclmul_zen_avx512", &tier_vpclmul_zen_avx512::kFold64, &tier_vpclmul_zen_avx512::pack_bits},
};

constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// The line of kCompanion for `tier`, or -1.
constexpr int companion_index(const char* tier) {
    for (std::size_t i = 0; i < std::size(kCompanion); ++i)
        if (same_name(kCompanion[i].tier, tier)) return static_cast<int>(i);
    return -1;
}

// A tier added to tiers.h needs its line above.
template <std::size_t... I>
constexpr bool every_tier_has_its_line(std::index_sequence<I...>) {
    return ((companion_index(kTiers[I].name) >= 0) && ...);
}
static_assert(every_tier_has_its_line(std::make_index_sequence<kTierCount>{}),
              "the companion's kernels for every tier");

constexpr const CompanionOf& companion_of(const Tier& t) { return kCompanion[companion_index(t.name)]; }

constexpr bool folds(const Tier& t) { return (t.needs & kPclmul) != 0; }

constexpr const Fold64Table* fold64_of(const Tier& t) { return folds(t) ? companion_of(t).fold64 : nullptr; }

// A tier that needs PCLMULQDQ has the companion's folding kernels; the one
// that does not is the portable tier.
template <std::size_t... I>
constexpr std::array<AnyKernels, kTierCount> make_any_kernels(std::index_sequence<I...>) {
    return {{make_any_kernels_of<fold64_of(kTiers[I]), folds(kTiers[I]), short_folds(kTiers[I])>(
        companion_of(kTiers[I]).pack)...}};
}
constexpr std::array<AnyKernels, kTierCount> kAnyKernels = make_any_kernels(std::make_index_sequence<kTierCount>{});

uint32_t probe() { return feature_bits(vekcore::probe_cpu()); }

}  // namespace

namespace {

template <uint8_t Path>
vekStatus crc_first(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    return resolve_any_kernels().crc[Path](p, n, m, out);
}
template <uint8_t Path>
vekStatus update_first(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* reg) {
    return resolve_any_kernels().update[Path](p, n, m, reg);
}
template <uint8_t Path>
uint64_t run_first(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    return resolve_any_kernels().run[Path](m, reg, p, n);
}
template <std::size_t... I>
constexpr AnyKernels make_first_call(std::index_sequence<I...>) {
    return AnyKernels{nullptr, nullptr, {&crc_first<I>...}, {&update_first<I>...}, {&run_first<I>...}};
}

}  // namespace

constexpr AnyKernels kFirstCall = make_first_call(std::make_index_sequence<kPathCount>{});
std::atomic<const AnyKernels*> g_any_kernels{&kFirstCall};

__attribute__((noinline, cold)) const AnyKernels& resolve_any_kernels() {
    // Racing first calls compute the same answer; any store wins.
    const AnyKernels* t = &kAnyKernels[best_tier(probe())];
    g_any_kernels.store(t, std::memory_order_release);
    return *t;
}

const char* any_tier_name() {
    const AnyKernels* t = &any_kernels();
    for (std::size_t i = 0; i < kTierCount; ++i)
        if (t == &kAnyKernels[i]) return kTiers[i].name;
    return "(set by a test)";
}

bool any_force_tier_for_testing(std::size_t i) {
    if (i >= kTierCount || !runs_on(kTiers[i], probe())) return false;
    g_any_kernels.store(&kAnyKernels[i], std::memory_order_release);
    return true;
}

void any_reset_tier_for_testing() { g_any_kernels.store(&kFirstCall, std::memory_order_release); }

void any_use_kernels_for_testing(const AnyKernels* k) { g_any_kernels.store(k, std::memory_order_release); }

}  // namespace vek::any
