#include "any/dispatch.h"

#include <array>
#include <utility>

#include "cpu_probe.h"

namespace vek::any {

namespace {

// The 64-bit-frame kernels of the tier whose module table is t; every tier
// that needs PCLMULQDQ has them (a tier added to tiers.h without its entry
// here fails the static_assert below).
constexpr const Fold64Table* fold64_of(const KernelTable* t) {
    return t == &tier_pclmul_sse41::kTable         ? &tier_pclmul_sse41::kFold64
           : t == &tier_pclmul_avx512::kTable      ? &tier_pclmul_avx512::kFold64
           : t == &tier_vpclmul_avx2::kTable       ? &tier_vpclmul_avx2::kFold64
           : t == &tier_vpclmul_avx512::kTable     ? &tier_vpclmul_avx512::kFold64
           : t == &tier_vpclmul_zen_avx512::kTable ? &tier_vpclmul_zen_avx512::kFold64
                                                   : nullptr;
}

constexpr bool folds(const Tier& t) { return (t.needs & kPclmul) != 0; }

template <std::size_t... I>
constexpr bool every_folding_tier_has_fold64(std::index_sequence<I...>) {
    return ((!folds(kTiers[I]) || fold64_of(kTiers[I].table) != nullptr) && ...);
}
static_assert(every_folding_tier_has_fold64(std::make_index_sequence<kTierCount>{}),
              "a 64-bit-frame table for every carry-less tier");

// A tier that needs PCLMULQDQ folds in its record kernel and has the 64-bit
// frame's; the one that does not is the portable tier, whose record kernel is
// bit-serial.
template <std::size_t... I>
constexpr std::array<AnyKernels, kTierCount> make_any_kernels(std::index_sequence<I...>) {
    return {{{kTiers[I].table, folds(kTiers[I]), fold64_of(kTiers[I].table)}...}};
}
constexpr std::array<AnyKernels, kTierCount> kAnyKernels = make_any_kernels(std::make_index_sequence<kTierCount>{});

uint32_t probe() { return feature_bits(vekcore::probe_cpu()); }

}  // namespace

std::atomic<const AnyKernels*> g_any_kernels{nullptr};

__attribute__((noinline, cold)) const AnyKernels& resolve_any_kernels() {
    // Racing first calls compute the same answer; any store wins.
    const AnyKernels* t = &kAnyKernels[best_tier(probe())];
    g_any_kernels.store(t, std::memory_order_release);
    return *t;
}

const char* any_tier_name() {
    const AnyKernels* t = &any_kernels();
    return kTiers[static_cast<std::size_t>(t - kAnyKernels.data())].name;
}

bool any_force_tier_for_testing(std::size_t i) {
    if (i >= kTierCount || !runs_on(kTiers[i], probe())) return false;
    g_any_kernels.store(&kAnyKernels[i], std::memory_order_release);
    return true;
}

void any_reset_tier_for_testing() { g_any_kernels.store(nullptr, std::memory_order_release); }

}  // namespace vek::any
