// The tier the library's dispatcher picks: the most capable entry of its tier
// list (src/dispatch/tiers.h) whose needs this processor and operating system
// meet, by the same probe (CPUID and XGETBV) the library runs.  The tool links
// the shared module, which exports no tier query, so it reads the list itself:
// only the names and needs, copied in constant expressions, so that none of
// the tiers' kernel tables (internal to the module) is referenced.
#include "tier.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "cpu_probe.h"
#include "dispatch/tiers.h"

namespace {

template <std::size_t... I>
const char* best_tier_name(uint32_t have, std::index_sequence<I...>) {
    static constexpr uint32_t kNeeds[] = {vek::kTiers[I].needs...};
    static constexpr const char* kNames[] = {vek::kTiers[I].name...};
    const char* best = kNames[0];
    for (std::size_t i = 0; i < sizeof...(I); ++i)
        if ((kNeeds[i] & ~have) == 0) best = kNames[i];
    return best;
}

}  // namespace

const char* vekcrc_tier_name() {
    return best_tier_name(vek::feature_bits(vekcore::probe_cpu()), std::make_index_sequence<vek::kTierCount>{});
}
