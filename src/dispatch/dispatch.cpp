#include "dispatch/dispatch.h"

#include "cpu_probe.h"

namespace vek {

std::atomic<const KernelTable*> g_kernels{nullptr};

// Probed on each call: only the first call's resolution and the tests ask,
// and a function-local static would need the C++ runtime's guard functions,
// which the module does not link.
uint32_t host_features() { return feature_bits(vekcore::probe_cpu()); }

__attribute__((noinline, cold)) const KernelTable& resolve_kernels() {
    // Racing first calls all compute the same answer; any store wins.
    const KernelTable* t = kTiers[best_tier(host_features())].table;
    g_kernels.store(t, std::memory_order_release);
    return *t;
}

const char* active_tier_name() {
    const KernelTable* t = &kernels();
    for (const Tier& tier : kTiers)
        if (tier.table == t) return tier.name;
    return "unknown";
}

bool force_tier_for_testing(std::size_t i) {
    if (i >= kTierCount || !runs_on(kTiers[i], host_features())) return false;
    g_kernels.store(kTiers[i].table, std::memory_order_release);
    return true;
}

void install_table_for_testing(const KernelTable& t) { g_kernels.store(&t, std::memory_order_release); }

void reset_tier_for_testing() { g_kernels.store(nullptr, std::memory_order_release); }

}  // namespace vek
